// The crash dump file: what the signal-safe writer puts down is what the
// reader gets back, and a cut or foreign file is refused, never overread.
#include "platform/dbghelp/crash_dump_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace dbg = platform::dbghelp;

namespace {

std::string written(const dbg::CrashRecord& record) {
  FILE* f = std::tmpfile();
  EXPECT_TRUE(f);
  EXPECT_TRUE(dbg::writeCrashRecord(fileno(f), record));
  std::string bytes;
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

TEST(CrashDumpFile, ReadsBackWhatWasWrittenAndRefusesCutFiles) {
  static dbg::ModuleMap modules;
  modules.count = 2;
  modules.entries[0] = {0x1000, 0x3000, "/opt/velmorrow/velmorrow"};
  modules.entries[1] = {0x7f0000000000, 0x7f0000100000, "/usr/lib/libc.so.6"};
  const uint64_t registers[3] = {1, 2, 0xFFFFFFFFFFFFFFFFull};
  // More frames than the writer's buffer holds, so that it writes in pieces.
  static uint64_t frames[700];
  for (size_t i = 0; i < 700; ++i) frames[i] = 0x1000 + i;
  dbg::CrashRecord r;
  r.signal = 7;
  r.code = -6;
  r.faultAddress = 0xDEADBEEF00;
  r.threadId = 4321;
  r.registers = registers;
  r.registerCount = 3;
  r.frames = frames;
  r.frameCount = 700;
  r.modules = &modules;
  r.stackText = "0x0000000000001000 velmorrow: <unknown symbol>\n";
  r.message = "Velmorrow has stopped.";
  const std::string bytes = written(r);
  EXPECT_EQ(bytes.compare(0, 8, "VMRCRASH"), 0);

  const auto d = dbg::parseCrashDump(bytes);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->signal, 7);
  EXPECT_EQ(d->code, -6);
  EXPECT_EQ(d->faultAddress, 0xDEADBEEF00u);
  EXPECT_EQ(d->threadId, 4321u);
  EXPECT_EQ(d->registers, std::vector<uint64_t>(registers, registers + 3));
  ASSERT_EQ(d->frames.size(), 700u);
  EXPECT_EQ(d->frames[699], 0x1000u + 699);
  ASSERT_EQ(d->modules.size(), 2u);
  EXPECT_EQ(d->modules[1].path, "/usr/lib/libc.so.6");
  EXPECT_EQ(d->modules[1].base, 0x7f0000000000u);
  EXPECT_EQ(d->modules[1].end, 0x7f0000100000u);
  EXPECT_EQ(d->stackText, r.stackText);
  EXPECT_EQ(d->message, r.message);

  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    ASSERT_FALSE(dbg::parseCrashDump(bytes.substr(0, cut))) << cut;
  }
  struct Change {
    size_t at;
    char value;
  } changes[] = {
      {0, 'X'},    // magic
      {8, 2},      // version
      {12, 1},     // header size
      {44, 0x7F},  // module count
      {43, 0x7F},  // 2^30 frames: refused before any is read
  };
  for (const Change& c : changes) {
    std::string bad = bytes;
    bad[c.at] = c.value;
    EXPECT_FALSE(dbg::parseCrashDump(bad)) << c.at;
  }
}

}  // namespace
