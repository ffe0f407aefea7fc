// The named room hooks: lookup by name and the once-per-game rule.
#include "flow/room_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/call_trace.h"
#include "flow/trigger_lists.h"

namespace {

TEST(RoomHooks, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(flow::findRoomHook(u"AncientTomb"), 0);
  EXPECT_EQ(flow::findRoomHook(u"SECRETBONUS"), 1);
  EXPECT_EQ(flow::findRoomHook(u"secretBonus2"), 2);
  EXPECT_EQ(flow::findRoomHook(u"closegate"), 3);
  EXPECT_EQ(flow::findRoomHook(u"openGate"), -1);
  EXPECT_EQ(flow::findRoomHook(nullptr), -1);
}

TEST(RoomHooks, EachRunsOncePerGame) {
  flow::clearRoomHookFlags();
  std::vector<std::string> trace;
  core::gCallTrace = &trace;
  flow::runRoomHook(3);
  flow::runRoomHook(3);
  flow::runRoomHook(4);
  flow::resetTriggerLists();  // game reset
  flow::runRoomHook(3);
  core::gCallTrace = nullptr;
  EXPECT_EQ(trace, (std::vector<std::string>{"runRoomHook 3", "resetTriggerLists", "runRoomHook 3"}));
  flow::clearRoomHookFlags();
}

}  // namespace
