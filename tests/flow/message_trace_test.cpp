// The message trace file: one line for every record an endpoint builds.
#include "flow/message_trace.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/flow/message_world.h"
#include "tests/support/child_process.h"

namespace {

using MessageTrace = flow_testing::MessageWorld;

TEST_F(MessageTrace, EachBuiltRecordIsOneLine) {
  const std::string folder = testing_support::makeTempFolder("trace");
  const std::string file = folder + "/trace.txt";
  testing_support::writeWholeFile(file, "left from an earlier run\n");
  ASSERT_TRUE(flow::openMessageTrace(file.c_str()));
  client_.sendTripleCommand(69, 1, 2, -1);
  client_.sendCommand(48);
  client_.sendCommand(38);  // no answer
  frame_ = 8;
  time_ = 2.25f;
  server_.processServerMessages();
  flow::closeMessageTrace();
  client_.sendCommand(48);  // after the close: not traced
  EXPECT_EQ(testing_support::readWholeFile(file),
            "7 client type=69 size=28 sub=0 sender=00000003 seq=1 time=1.500000 payload=0100000002000000ffffffff\n"
            "7 client type=48 size=16 sub=0 sender=00000003 seq=2 time=1.500000 payload=\n"
            "7 client type=38 size=16 sub=0 sender=00000003 seq=3 time=1.500000 payload=\n"
            "8 server type=69 size=28 sub=0 sender=ffffffff seq=1 time=2.250000 payload=0100000002000000ffffffff\n"
            "8 server type=48 size=16 sub=0 sender=ffffffff seq=2 time=2.250000 payload=\n");
  EXPECT_FALSE(flow::openMessageTrace((folder + "/no/such/folder/trace.txt").c_str()));
  EXPECT_FALSE(flow::messageTraceOpen());
  testing_support::removeFolder(folder);
}

TEST_F(MessageTrace, BytesNoMessageWritesReadAsZeros) {
  // Heap left dirty where the endpoints' first blocks of 32 records come from.
  {
    std::vector<char*> used;
    for (int i = 0; i < 6; ++i) {
      used.push_back(new char[32 * flow::kMediumMessage]);
      std::memset(used.back(), 0xAB, 32 * flow::kMediumMessage);
    }
    for (char* p : used) delete[] p;
  }
  const std::string folder = testing_support::makeTempFolder("trace");
  const std::string file = folder + "/trace.txt";
  ASSERT_TRUE(flow::openMessageTrace(file.c_str()));
  client_.sendTripleCommand(37, 5, 6, 7);
  frame_ = 8;
  server_.processServerMessages();
  flow::closeMessageTrace();
  // The answer of one word leaves the last eight bytes of its record unwritten.
  const std::string trace = testing_support::readWholeFile(file);
  EXPECT_NE(trace.find("8 server type=37 size=28 sub=0 sender=ffffffff seq=1 time=1.500000 "
                       "payload=050000000000000000000000\n"),
            std::string::npos)
      << trace;
  testing_support::removeFolder(folder);
}

}  // namespace
