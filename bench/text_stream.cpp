// Tokenizing a unit database of about 400 KB from a loose file and from an
// archive entry, and finding loose data files named as on disk and in other
// letter case (answered from the folder's listing).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/text_stream.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

// A keyword table and one generated folder serve two pairs of benchmarks. The first pair runs the
// same unit text through TextStream, once from its own file and once from a byte range inside an
// archive, and tokenizeAll drains both in the same way, so their times compare directly. The
// second pair looks up the same 2,000 texture files under two spellings through one call, so the
// difference between them is the cost of the letter case. The static fixture must be made before
// any lookup, because it installs the system paths that the game file system works from.
const core::KeywordEntry kTable[] = {
    {u"base", 1},     {u"unit", 2},      {u"vector", 3},   {u"{", 10},     {u"}", 11},      {u"=", 12},
    {u";", 13},       {u",", 14},        {u"(", 15},       {u")", 16},     {u"visual", 20}, {u"icon", 21},
    {u"audible", 22}, {u"sorttype", 23}, {u"maxlife", 24}, {u"speed", 25}, {u"scale", 26},  {u"lightcolor", 27},
};

constexpr int kLooseFiles = 2000;

// The text is kept in memory after it is written, because its size gives the archive entry's
// offset and length and the byte counts for throughput.
struct Fixture {
  std::string folder;
  std::string text;
  uint32_t entryOffset = 0;
  std::vector<std::u16string> mixedCaseNames;
  platform::HeadlessSystem system;
  Fixture() {
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    // Each unit mixes a comment, a quoted string, whole and fractional numbers and a bracketed
    // list, so the tokenizer meets several kinds of token.
    for (int i = 0; i < 3000; ++i) {
      text += "// unit " + std::to_string(i) + "\r\nunit kUnit" + std::to_string(i) + "\r\n{\r\n";
      text += "  visual = \"unit" + std::to_string(i) + ".vis\";\r\n  maxlife = " + std::to_string(i * 3) + ";\r\n";
      text += "  speed = 1.25; scale = 0.5;\r\n  lightcolor = ( 1.0, 0.5, 0.25 );\r\n}\r\n";
    }
    writeFile(folder + "/units.txt", text);
    std::string error;
    tmbpack::writeArchive(folder + "/database.tmb", {{u"units.txt", text}}, tmbpack::kDefaultEpoch, &error);
    // The text is the only entry and its bytes end the archive, so the entry starts at the
    // archive's size less the text's: 400,100 - 400,000 would give 100. This holds only while the
    // entry is stored uncompressed and last.
    entryOffset = static_cast<uint32_t>(std::filesystem::file_size(folder + "/database.tmb") - text.size());

    std::filesystem::create_directories(folder + "/texturesEntity");
    for (int i = 0; i < kLooseFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Texture%04d.dds", i);
      writeFile(folder + "/texturesEntity/" + name, "x");
      // The same file in capitals: Texture0007.dds on disk is later asked for as TEXTURE0007.DDS.
      std::snprintf(name, sizeof name, "TEXTURE%04d.DDS", i);
      mixedCaseNames.push_back(platform::utf8ToUtf16(name));
    }
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder);
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
  // Binary mode writes the bytes unchanged, so the file's size equals the string's.
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

size_t tokenizeAll(core::TextStream& s) {
  // The entry count comes from the array itself, so new keywords need no other change here.
  s.beginTokens(kTable, sizeof kTable / sizeof kTable[0]);
  uint32_t type;
  int32_t id;
  char16_t token[256];
  size_t n = 0;
  while (s.nextToken(&type, &id, token, 256)) ++n;
  return n;
}

void BM_TokenizeLooseFile(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    core::TextStream s;
    // The file is opened anew on each iteration, so the opening is part of the time, unlike the
    // archive's below.
    s.initLooseFileStream(std::fopen((f.folder + "/units.txt").c_str(), "rb"), true);
    benchmark::DoNotOptimize(tokenizeAll(s));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_TokenizeLooseFile)->Unit(benchmark::kMillisecond);

void BM_TokenizeArchiveEntry(benchmark::State& state) {
  Fixture& f = fixture();
  // One handle serves all iterations; each new stream is given the entry's offset and length, so
  // it can start over wherever the last one stopped. It is closed only after the last stream is
  // gone.
  std::FILE* archive = std::fopen((f.folder + "/database.tmb").c_str(), "rb");
  for (auto _ : state) {
    core::TextStream s;
    s.initArchiveFileStream(archive, f.entryOffset, static_cast<uint32_t>(f.text.size()));
    benchmark::DoNotOptimize(tokenizeAll(s));
  }
  std::fclose(archive);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_TokenizeArchiveEntry)->Unit(benchmark::kMillisecond);

// Every lookup misses the exact name and is answered by the folder's listing.
void BM_FindLooseFileInOtherCase(benchmark::State& state) {
  Fixture& f = fixture();
  // The index wraps at 2,000, so every file is asked for once before any is asked for again.
  size_t i = 0;
  for (auto _ : state) {
    core::DataFileRef* ref =
        core::gGameFileSystem().findTextureFile(f.mixedCaseNames[i++ % kLooseFiles].c_str(), false);
    benchmark::DoNotOptimize(ref->source);
    ref->releaseDataFileRef();
  }
}
BENCHMARK(BM_FindLooseFileInOtherCase);

}  // namespace

namespace {
// The same files named as on disk: one open, no listing.
void BM_FindLooseFileExact(benchmark::State& state) {
  fixture();
  // The names are converted before the loop, so formatting and conversion stay out of the lookup
  // time.
  std::vector<std::u16string> names;
  for (int i = 0; i < kLooseFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Texture%04d.dds", i);
    names.push_back(platform::utf8ToUtf16(name));
  }
  size_t i = 0;
  for (auto _ : state) {
    core::DataFileRef* ref = core::gGameFileSystem().findTextureFile(names[i++ % kLooseFiles].c_str(), false);
    benchmark::DoNotOptimize(ref->source);
    ref->releaseDataFileRef();
  }
}
BENCHMARK(BM_FindLooseFileExact);
}  // namespace
