// Opening an archive of 10,000 entries, looking names up in it and reading
// entries through streams over it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/file_stream.h"
#include "platform/system/utf8.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

constexpr int kEntries = 10000;

std::u16string entryName(int i) {
  char name[32];
  // Zero padding gives every name the same length: 42 becomes entry00042.dat.
  std::snprintf(name, sizeof name, "entry%05d.dat", i);
  return platform::utf8ToUtf16(name);
}

// The archive, written once into a temporary folder removed at exit.
struct Fixture {
  // The same folder twice: UTF-8 for the host's file calls, and UTF-16 with a closing slash for
  // openArchive.
  std::string folder;
  std::u16string wideFolder;
  std::vector<std::u16string> names, upperNames;
  Fixture() {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    wideFolder = platform::utf8ToUtf16(folder + "/");
    std::vector<tmbpack::Entry> entries;
    for (int i = 0; i < kEntries; ++i) {
      names.push_back(entryName(i));
      std::u16string upper = names.back();
      for (char16_t& c : upper) {
        // Only ASCII letters change, as 97 - 32 = 65 turns a into A; digits and the dot stay.
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      }
      upperNames.push_back(upper);
      std::string text;
      // Entry 3 holds the values 12 to 15, so contents differ between entries. The longest entries
      // come to 4 x 26 = 104 bytes.
      for (int line = 0; line < 4; ++line) text += "value " + std::to_string(i * 4 + line) + " of the entry\r\n";
      entries.push_back({names.back(), text});
    }
    std::string error;
    tmbpack::writeArchive(folder + "/bench.tmb", entries, tmbpack::kDefaultEpoch, &error);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

// Built on the first call and shared by the benchmarks. Each one asks for it before its timed
// loop, so writing the archive is not measured.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_OpenArchive(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // A new archive object per pass, so construction, opening, closing and destruction are all in
    // the measured time.
    core::Archive a;
    if (!a.openArchive(f.wideFolder.c_str(), u"bench.tmb") || a.entryCount() != kEntries) {
      state.SkipWithError("archive did not open");
      break;
    }
    a.closeArchive();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMillisecond);

void BM_FindArchiveEntry(benchmark::State& state) {
  Fixture& f = fixture();
  core::Archive a;
  a.openArchive(f.wideFolder.c_str(), u"bench.tmb");
  // Half the lookups in other letter case, every eighth a name that is absent.
  size_t i = 0;
  for (auto _ : state) {
    // 7919 is prime and shares no factor with 10000, so the index jumps about (0, 7919, 5838,
    // 3757) and reaches every entry before it repeats.
    const size_t k = (i * 7919) % kEntries;
    // For i from 0 to 7, the even values use the stored spelling, 1, 3 and 5 use upper case, and 7
    // uses the absent name.
    const char16_t* name = (i % 8 == 7) ? u"absent.dat" : (i & 1 ? f.upperNames[k] : f.names[k]).c_str();
    std::FILE* file;
    uint32_t offset, size;
    // Keeps the compiler from dropping a lookup whose result nothing reads.
    benchmark::DoNotOptimize(a.findArchiveEntry(name, &file, &offset, &size, nullptr));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindArchiveEntry);

void BM_ReadArchiveEntry(benchmark::State& state) {
  Fixture& f = fixture();
  core::Archive a;
  a.openArchive(f.wideFolder.c_str(), u"bench.tmb");
  char buffer[256];
  size_t i = 0, bytes = 0;
  for (auto _ : state) {
    std::FILE* file;
    uint32_t offset, size;
    a.findArchiveEntry(f.names[(i++ * 7919) % kEntries].c_str(), &file, &offset, &size, nullptr);
    // A new stream per pass, so the time covers the lookup and the stream's set-up as well as the
    // read.
    core::FileStream s;
    s.initArchiveFileStream(file, offset, size);
    uint32_t count = 0;
    // The buffer is larger than the longest entry, so one call can take a whole entry.
    s.readFileStream(buffer, sizeof buffer, &count);
    bytes += count;
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReadArchiveEntry);

void BM_ReadArchiveLines(benchmark::State& state) {
  Fixture& f = fixture();
  core::Archive a;
  a.openArchive(f.wideFolder.c_str(), u"bench.tmb");
  char16_t line[1024];
  size_t i = 0, lines = 0;
  for (auto _ : state) {
    std::FILE* file;
    uint32_t offset, size;
    a.findArchiveEntry(f.names[(i++ * 7919) % kEntries].c_str(), &file, &offset, &size, nullptr);
    core::FileStream s;
    s.initArchiveFileStream(file, offset, size);
    while (s.readFileStreamLine(line, 1024)) ++lines;
  }
  // The rate is in lines read, not in entries opened.
  state.SetItemsProcessed(static_cast<int64_t>(lines));
}
BENCHMARK(BM_ReadArchiveLines);

}  // namespace
