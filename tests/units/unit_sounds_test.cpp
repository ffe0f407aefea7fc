// Where a unit's sounds are played from: its own room, through the door of
// the listener's room, at its holder, not at all two rooms away; the
// fixtures' ambient sound by distance; footsteps by the floor's surface; a
// set still sounding handed to the room at deletion.
#include <string>
#include <vector>

#include "audio/audible_set.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/units/physics_world.h"
#include "units/unit_operations.h"
#include "units/unit_sounds.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

// Checks which unit sounds are played, and where, by recording them. The fixture installs a
// recorder whose callbacks append to plays_ and stops_, puts the listening player in room 1 and
// chains rooms 1, 2 and 3 by doors. Tests then trigger sounds and read back the unit, slot and
// position. Positions are expected in the coordinates of the listener's room.
struct Play {
  int32_t unit, slot;
  core::Vector3 at;
};

class UnitSounds : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    // The callbacks write into this fixture, and setAudibleRecorder is given a pointer to the
    // member recorder_, so neither may outlive the test.
    recorder_.played = [this](int32_t unit, int32_t slot, const core::Vector3& at) {
      plays_.push_back({unit, slot, at});
    };
    recorder_.stopped = [this](int32_t unit) { stops_.push_back(unit); };
    units::setAudibleRecorder(&recorder_);
    // Room 1 (the listener's) opens into room 2 by its far wall; room 3
    // lies beyond room 2 with no door from room 1.
    addRoom(1);
    addRoom(2);
    addRoom(3);
    addDoor(10, room(1), room(2));
    addDoor(11, room(2), room(3));
    player_ = &sounding(make(1, kPlayerKind, 1, {5.0f, 0.9f, 5.0f}));
    services_.player = 1;
  }
  void TearDown() override {
    // Unhooked before the world is taken down, so nothing done there reaches the recorder.
    units::setAudibleRecorder(nullptr);
    PhysicsWorld::TearDown();
  }
  world::Room& room(int32_t id) { return *instance_->roomAt(id); }
  // A unit with a sound set of its own, its sounds loaded.
  Unit& sounding(Unit& u) {
    // A set per unit keeps one unit's sounds apart from another's; the loaded flag is set by hand,
    // as no sounds are read here.
    u.audibleSetId = audio::createAudibleSet();
    u.current.soundsLoaded = 1;
    return u;
  }
  units::AudibleRecorder recorder_;
  std::vector<Play> plays_;
  std::vector<int32_t> stops_;
  Unit* player_ = nullptr;
};

void expectAt(const core::Vector3& got, const core::Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(UnitSounds, AMonsterIsHeardThroughTheDoorAndNotTwoRoomsAway) {
  Unit& near = sounding(make(2, kMonsterKind, 1, {2.0f, 0.9f, 3.0f}));
  Unit& beyond = sounding(make(3, kMonsterKind, 2, {5.0f, 0.9f, 3.0f}));
  Unit& far = sounding(make(4, kMonsterKind, 3, {5.0f, 0.9f, 3.0f}));
  // The order of the calls fixes the indices below: plays_[0] is the near monster and plays_[1]
  // the one behind the door.
  units::playUnitAudible(&near, 20, 0);
  units::playUnitAudible(&beyond, 20, 0);
  units::playUnitAudible(&far, 20, 0);
  ASSERT_EQ(plays_.size(), 2u) << "no door of the listener's room leads to room 3";
  expectAt(plays_[0].at, {2.0f, 0.9f, 3.0f});
  EXPECT_EQ(plays_[1].unit, 3);
  expectAt(plays_[1].at, {5.0f, 0.9f, 13.0f});  // the door's far side, in the listener's room
}

TEST_F(UnitSounds, UseAndEquipSoundsOfACarriedItemPlayAtItsHolder) {
  Unit& sword = sounding(make(5, kItemKind));
  // The holder is named by id alone; no container is filled.
  sword.spawn.holderId = 1;
  units::playUnitAudible(&sword, 3, 0);
  units::playUnitAudible(&sword, 1, 0);
  units::playUnitAudible(&sword, 20, 0);  // neither: a unit in no room is silent
  ASSERT_EQ(plays_.size(), 2u);
  for (const Play& p : plays_) expectAt(p.at, player_->spawn.position);
  EXPECT_EQ(plays_[0].slot, 3);
  EXPECT_EQ(plays_[1].slot, 1);
}

TEST_F(UnitSounds, TheRulesOfWhoPlaysWhat) {
  struct Case {
    const char* what;
    int32_t roomId;
    int32_t slot;
    int32_t force;
    bool frontEnd;
    bool plays;
  };
  // Force gets slot 1 past the missing room but not slot 0. With the menu open it is the other way
  // round for a unit in the room: slot 0 plays and slot 20 does not. The last row shows that slot
  // 20 is otherwise heard there.
  const Case cases[] = {
      {"in no room, forced", -1, 1, 1, false, true},        {"in no room, an idle sound", -1, 0, 1, false, false},
      {"an attack during the menu", 1, 20, 0, true, false}, {"the idle sound during the menu", 1, 0, 0, true, true},
      {"an attack in the room", 1, 20, 0, false, true},
  };
  struct MenuServices : units_testing::PhysicsServices {
    bool open = false;
    bool frontEndScreenOpen() const override { return open; }
  } menu;
  // This object replaces services_, so it has to name the listener itself.
  menu.player = 1;
  units::setUnitServices(&menu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plays_.clear();
    menu.open = c.frontEnd;
    Unit& u = sounding(make(6, kMonsterKind, c.roomId, {1.0f, 0.0f, 1.0f}));
    units::playUnitAudible(&u, c.slot, c.force);
    EXPECT_EQ(plays_.size(), c.plays ? 1u : 0u);
    // The set's id is read from the unit, so it must be released before the unit is deleted.
    // Deleting frees id 6 for the next case.
    audio::releaseAudibleSet(u.audibleSetId);
    units::gUnitTable().deleteUnitNow(6, true);
  }
  // menu is a local; the global services must stop pointing at it before this test returns.
  units::setUnitServices(&services_);
}

TEST_F(UnitSounds, TheAmbientSoundStopsAtTwentyMetresFromTheListener) {
  Unit& fountain = sounding(make(7, kItemKind, 1, {5.0f, 0.9f, 24.9f}));
  units::updateUnitAmbientAudible(&fountain, player_);
  ASSERT_EQ(plays_.size(), 1u) << "19.9 m off";
  EXPECT_EQ(plays_[0].slot, 0);
  EXPECT_TRUE(stops_.empty());
  // The listener stands at z = 5, so this is exactly 20.0 away: the limit itself is already out of
  // range. The sound is stopped and no second play is recorded.
  fountain.spawn.position.z = 25.0f;
  units::updateUnitAmbientAudible(&fountain, player_);
  EXPECT_EQ(plays_.size(), 1u);
  EXPECT_EQ(stops_, std::vector<int32_t>{7}) << "20.0 m off";
}

TEST_F(UnitSounds, FootstepsFollowTheFloorsSurface) {
  render::TextureHandle handle = render::gTextureManager().registerDeviceTexture(u"floorprobe", -1);
  ASSERT_NE(render::textureAt(handle), nullptr);
  render::TextureRecord& floor = *render::textureAt(handle);
  // The footstep finds its surface through the room's floor texture, so changing surfaceType on
  // this record is enough to switch the floor between cases.
  room(1).plan.floorTexture = handle;
  Unit& walker = sounding(make(8, kMonsterKind, 1, {1.0f, 0.9f, 1.0f}));
  struct Case {
    int32_t surface, event, slot;
  };
  // The slot is 4 + 2 * surface + event: surface 2 with event 0 gives 8, surface 4 with event 1
  // gives 13. Surfaces -1 and 7 are outside the range and play nothing.
  const Case cases[] = {{0, 0, 4}, {0, 1, 5}, {2, 0, 8}, {4, 1, 13}, {-1, 0, -1}, {7, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.surface << " " << c.event);
    plays_.clear();
    floor.surfaceType = c.surface;
    walker.playAnimationEventSound(c.event);
    if (c.slot == -1) {
      EXPECT_TRUE(plays_.empty());
    } else {
      ASSERT_EQ(plays_.size(), 1u);
      EXPECT_EQ(plays_[0].slot, c.slot);
    }
  }
  // The room lets go of the handle before the texture is released, so it does not keep a handle to
  // a released record.
  room(1).plan.floorTexture = render::kNoTexture;
  render::releaseTexture(&handle);
}

}  // namespace
