// The named room hooks and the trigger lists they queue: lookup by name,
// the once-per-game rule, the frame of delay, countdowns and game reset.
#include "flow/room_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/call_trace.h"
#include "flow/trigger_lists.h"
#include "platform/system/utf8.h"

namespace {

using Lines = std::vector<std::string>;

class RecordingTriggerWorld : public flow::TriggerWorld {
 public:
  Lines log;
  float delta = 0.05f;
  float frameDelta() override { return delta; }
  int32_t playerUnitId() override { return 7; }
  void showText(const char16_t* text) override { log.push_back("text \"" + platform::utf16ToUtf8(text) + "\""); }
  void sendExperience(int32_t unit, int32_t points) override {
    log.push_back("message 70 unit=" + std::to_string(unit) + " points=" + std::to_string(points));
  }
  void foundSecret(int32_t unit, bool countArea) override {
    log.push_back("audible 36 unit=" + std::to_string(unit) + (countArea ? " secrets+1" : ""));
  }
  void closeGate() override { log.push_back("closeGate"); }
};

class RoomHooks : public testing::Test {
 protected:
  void SetUp() override {
    flow::resetTriggerLists();
    flow::setTriggerWorld(&world_);
  }
  void TearDown() override {
    flow::resetTriggerLists();
    flow::setTriggerWorld(nullptr);
  }
  // One unpaused frame's update; the lines it gave.
  Lines frame() {
    world_.log.clear();
    flow::updateTriggerLists();
    return world_.log;
  }
  RecordingTriggerWorld world_;
};

const Lines kSecret = {"text \"Exploration bonus! You have discovered a secret area\"", "message 70 unit=7 points=100",
                       "audible 36 unit=7 secrets+1"};
const Lines kTomb = {"text \"Exploration bonus! You have discovered an ancient tomb\"", "message 70 unit=7 points=100",
                     "audible 36 unit=7"};

TEST_F(RoomHooks, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(flow::findRoomHook(u"AncientTomb"), 0);
  EXPECT_EQ(flow::findRoomHook(u"SECRETBONUS"), 1);
  EXPECT_EQ(flow::findRoomHook(u"secretBonus2"), 2);
  EXPECT_EQ(flow::findRoomHook(u"closegate"), 3);
  EXPECT_EQ(flow::findRoomHook(u"openGate"), -1);
  EXPECT_EQ(flow::findRoomHook(nullptr), -1);
}

TEST_F(RoomHooks, EachHookActsOnceAFrameLaterUntilGameReset) {
  struct Case {
    int32_t hook;
    Lines lines;
  } cases[] = {{0, kTomb}, {1, kSecret}, {2, kSecret}, {3, {"closeGate"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hook);
    flow::runRoomHook(c.hook);
    EXPECT_EQ(frame(), Lines{}) << "pending in the frame of entry";
    EXPECT_EQ(frame(), c.lines);
    flow::runRoomHook(c.hook);  // a second room naming the same hook
    EXPECT_EQ(frame(), Lines{});
    EXPECT_EQ(frame(), Lines{});
    EXPECT_TRUE(flow::gTriggerLists().active.empty()) << "a performed list is deleted";
  }
  flow::runRoomHook(4);
  flow::runRoomHook(-1);
  EXPECT_TRUE(flow::gTriggerLists().pending.empty());
  flow::resetTriggerLists();
  flow::runRoomHook(1);
  frame();
  EXPECT_EQ(frame(), kSecret) << "reset re-arms the hooks";
}

TEST_F(RoomHooks, AListQueuedBeforeGameResetNeverActs) {
  flow::runRoomHook(1);
  frame();
  flow::resetTriggerLists();
  EXPECT_EQ(frame(), Lines{});
  EXPECT_TRUE(flow::gTriggerLists().active.empty());
}

TEST_F(RoomHooks, AListWithACountdownActsOnceItHasRunOut) {
  flow::queueTriggerList(flow::kTriggerSecretAreaToo);
  frame();
  flow::gTriggerLists().active.front()->countdown = 0.12f;
  EXPECT_EQ(frame(), Lines{});
  EXPECT_EQ(frame(), Lines{});
  EXPECT_EQ(frame(), kSecret);
  flow::queueTriggerList(99);  // a kind without an action is done at once
  frame();
  EXPECT_EQ(frame(), Lines{});
  EXPECT_TRUE(flow::gTriggerLists().active.empty());
}

}  // namespace

namespace {

// Without a current dungeon there is no "basementWestHall" and no lever to pull.
TEST(CloseGate, WithoutTheHallNothingIsPulled) {
  std::vector<std::string> trace;
  core::gCallTrace = &trace;
  flow::TriggerWorld().closeGate();
  core::gCallTrace = nullptr;
  EXPECT_TRUE(trace.empty());
}

}  // namespace
