// The pet choice: the chosen companion asked for beside the player when the
// screen closes on the release after the press, and no pet without a choice
// or without a player.
#include "ui/pet_choice_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "database/dbase.h"
#include "platform/window/window_types.h"
#include "tests/ui/player_fixture.h"
#include "ui/screen_manager.h"
#include "units/unit_spawn_record.h"

using namespace ui;

namespace {

// Only the full creation request is kept. The other slots still answer 0 through the base, so the
// pet has to be asked for by this one call to be seen.
struct CreationRequests : ui_test::SentMessages {
  std::vector<units::CreationRecord> records;
  int32_t sendCreateRequestFull(const units::CreationRecord& r) override {
    // The record is copied, so it can be examined after the screen's own one has gone.
    records.push_back(r);
    return 0;
  }
};

uint32_t centreOf(const Control* c) {
  const ControlRect r = c->rect();
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

struct PetChoiceTest : ui_test::PlayerFixture {
  CreationRequests requests;

  // The base installs its own client first, so the recording one has to be set after it. The pet
  // types, the player's place and its facing must all stand before a choice is made.
  void SetUp() override {
    PlayerFixture::SetUp();
    units::setUnitClientSlots(&requests);
    // Each type record is placed at the index equal to its id. The table belongs to the global
    // database, which TearDown frees so that the next test starts without these types.
    for (int32_t type : {kFirePetUnitType, kColdPetUnitType}) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->baseunittype = database::UnitKind::kPet;
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
    }
    // Facing along +x, at (10, 1, 20) in room 5 of dungeon 2.
    player->rotationMatrix.m[2][0] = 1.0f;
    player->rotationMatrix.m[2][1] = 0.0f;
    player->rotationMatrix.m[2][2] = 0.0f;
    player->spawn.position = {10.0f, 1.0f, 20.0f};
    player->spawn.dungeonIndex = 2;
    player->spawn.roomIndex = 5;
    m.createScreens();
    tick(1.0f);
    m.pushScreen(kPetChoiceScreenId);
    ASSERT_TRUE(m.isScreenOpen(kPetChoiceScreenId));
  }
  // The database goes first here, and the base then destroys the screens and clears the units.
  void TearDown() override {
    database::gDatabase().freeDatabase();
    PlayerFixture::TearDown();
  }
  Control* control(uint16_t id) { return m.screenById(kPetChoiceScreenId)->findControl(id); }
  // The clock moves 0.2 before the press to get past the click guard. The release below sends its
  // event with no time passing.
  void press(uint16_t id) {
    tick(0.2f);
    EXPECT_TRUE(m.dispatchMouseToScreens(0, centreOf(control(id))));
  }
  void release(uint16_t id) { EXPECT_TRUE(m.dispatchMouseToScreens(1, centreOf(control(id)))); }
  // Runs 3 seconds of ticks and drawings, so the screen has finished closing and the request, if
  // there is one, has been sent.
  void settle() {
    for (int i = 0; i < 30; ++i) {
      tick(0.1f);
      m.drawScreens();
    }
  }
};

// Both pets go through the same steps. Button 4 asks for the fire pet and button 3 for the cold
// one.
TEST_F(PetChoiceTest, TheChosenPetIsAskedForBesideThePlayerOnTheReleaseAfterThePress) {
  struct Case {
    const char* name;
    uint16_t button;
    int32_t unitType;
  } cases[] = {{"fire", 4, kFirePetUnitType}, {"cold", 3, kColdPetUnitType}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.records.clear();
    // SetUp has already opened the screen for the first case. The second finds it closed by the
    // choice before and opens it again.
    if (!m.isScreenOpen(kPetChoiceScreenId)) m.pushScreen(kPetChoiceScreenId);
    press(c.button);
    EXPECT_TRUE(m.isScreenOpen(kPetChoiceScreenId)) << "the press alone does not close";
    EXPECT_TRUE(requests.records.empty());
    release(c.button);
    settle();
    EXPECT_FALSE(m.isScreenOpen(kPetChoiceScreenId));
    ASSERT_EQ(requests.records.size(), 1u);
    const units::CreationRecord& r = requests.records[0];
    EXPECT_EQ(r.spawn.unitTypeId, c.unitType);
    EXPECT_EQ(r.extension.reason, units::kReasonPet);
    EXPECT_EQ(r.spawn.dungeonIndex, 2);
    EXPECT_EQ(r.spawn.roomIndex, 5);
    // No holder means that the pet stands in the room by itself and is not carried by the player.
    EXPECT_EQ(r.spawn.holderId, units::kNoUnit);
    // Facing +x puts the pet 3 along +z: x and z of the facing are exchanged.
    EXPECT_FLOAT_EQ(r.spawn.position.x, 10.0f);
    EXPECT_FLOAT_EQ(r.spawn.position.y, 1.0f);
    // The facing (1, 0, 0) with x and z exchanged is (0, 0, 1). Three units along it from z 20
    // give 23, while x stays at 10.
    EXPECT_FLOAT_EQ(r.spawn.position.z, 23.0f);
  }
}

// A release without a press, and a press and release on a picture, both leave the screen open. A
// close needs the press on the pet's button first.
TEST_F(PetChoiceTest, KeysReleasesAndOtherPressesChooseNothing) {
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, 32, 0));
  release(4);
  press(1);  // the cold picture, not its button
  release(1);
  settle();
  EXPECT_TRUE(m.isScreenOpen(kPetChoiceScreenId));
  EXPECT_TRUE(requests.records.empty());
}

TEST_F(PetChoiceTest, ClosingWithoutAChoiceOrWithoutAPlayerAsksForNoPet) {
  // Closes the screen from outside, so the closing runs with no pet chosen and has to ask for
  // nothing.
  m.closeAllScreens();
  settle();
  EXPECT_FALSE(m.isScreenOpen(kPetChoiceScreenId));
  EXPECT_TRUE(requests.records.empty()) << "closed with the others before any choice";

  units::gUnitTable().clearUnitTable();
  // The unit went with the table, so the fixture's pointer must not be used again. The services
  // still name id 1 as the local player, but no unit is found under it.
  player = nullptr;
  m.pushScreen(kPetChoiceScreenId);
  // This time a pet is chosen and the screen closes normally, so the absent player alone is what
  // stops the request.
  press(4);
  release(4);
  settle();
  EXPECT_FALSE(m.isScreenOpen(kPetChoiceScreenId));
  EXPECT_TRUE(requests.records.empty()) << "no player unit";
}

}  // namespace
