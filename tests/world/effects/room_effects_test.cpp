/*
 * Drives a room's effects, sound sets, arrivals, render data, fog blend and ambience through
 * services the tests control. EffectWorld installs those services as process-wide pointers, builds
 * a room inside a dungeon instance, and takes everything down again in an order the rooms depend
 * on. A test attaches entries to the room, sets the clock or the busy sound sets, runs an update,
 * then reads both the room's own lists and what the recorders kept. The fog and ambience tests
 * need only a bare Room, and the ambience ones install a sound recorder for themselves.
 */
#include "world/effects/room_effects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/sound_set_registry.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/particle_system.h"
#include "render/room_geometry.h"
#include "render/visual_manager.h"
#include "tests/world/support/room_world.h"
#include "world/effects/room_ambience.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_units.h"

namespace {

using world::Room;

// The client's clock as a test sets it; every other answer the default one.
struct ClockSeams : world::WorldSeams {
  // Each update takes this much off an effect's life and emit time; at the default of 0 nothing
  // ages.
  float frame = 0.0f;
  // Above 0 it holds back arrivals; at 0 they may be admitted.
  float hold = 0.0f;
  float frameTime() const override { return frame; }
  float holdCountdown() const override { return hold; }
};

// Sound sets that play while the test says so; releases and the weather
// zone and reverb told are kept.
struct RecordingSounds : world::RoomSoundServices {
  // Ids found here count as still playing, which keeps their entries in the room during an update.
  std::set<int32_t> busy;
  // Kept in call order, so a test can tell a release by an update from a later one.
  std::vector<int32_t> released;
  std::vector<std::pair<int32_t, int32_t>> zones;
  std::vector<std::pair<int32_t, float>> reverbs;
  bool isAudibleSetBusy(int32_t id) override { return busy.count(id) != 0; }
  void releaseAudibleSet(int32_t& id) override {
    // The id is recorded before the next line overwrites it, since the parameter refers to the
    // caller's own variable.
    released.push_back(id);
    id = -1;
  }
  void enterWeatherZone(int32_t type, int32_t climate) override { zones.push_back({type, climate}); }
  void setAreaReverb(int32_t kind, float size) override { reverbs.push_back({kind, size}); }
};

// A particle system that needs no file: it emits at 10 a second.
struct QuietParticles : render::ParticleSystem {
  // Reports success without opening the named file. The rate is set to something other than 0 so
  // that a stopped emitter, whose rate is 0, can be told from a running one.
  bool initVisual(const char16_t*, int32_t, int32_t) override {
    settings.particlesPerSecond = 10.0f;
    return true;
  }
};
render::Visual* makeQuietParticles() { return new QuietParticles; }

// Units that record what they were told to release.
struct RenderDataUnits : world::WorldUnits {
  std::vector<std::pair<int32_t, bool>> released;
  // The pointer is the id itself, so it may be compared or turned back into a number but must not
  // be read through. Ids of 0 and below give null.
  units::Unit* unitAt(int32_t id) const override {
    return id > 0 ? reinterpret_cast<units::Unit*>(static_cast<intptr_t>(id)) : nullptr;
  }
  // Only the address of the unit is used: it is the id that unitAt turned into a pointer, so unit
  // 11 is recorded as 11.
  void releaseRenderData(units::Unit& unit, bool keep) override {
    released.push_back({static_cast<int32_t>(reinterpret_cast<intptr_t>(&unit)), keep});
  }
};

// Member order matters here: the instance has to exist before the room is created in it. The
// destructor's body runs before the clock and the sounds are destroyed, which is why it can still
// unhook them.
struct EffectWorld : world_testing::RoomWorld {
  world::DungeonInstance& instance = addInstance();
  Room& room = *instance.createRoom();
  ClockSeams clock;
  RecordingSounds sounds;

  EffectWorld() {
    world::setWorldSeams(&clock);
    world::setRoomSoundServices(&sounds);
    // Particle systems made from here on are QuietParticles, which the cast in particles() relies
    // on.
    render::gVisualManager().setVisualMaker(render::kParticleSystem, &makeQuietParticles);
  }
  // The sound recorder is unhooked before the registry is cleared, so releases made during
  // teardown no longer reach it. The visual manager is cleared only after the rooms, because they
  // hand their effect instances back to it.
  ~EffectWorld() {
    world::setArrivalAdmitter(nullptr);
    world::setRoomSoundServices(nullptr);
    render::gVisualManager().setVisualMaker(render::kParticleSystem, nullptr);
    // Rooms release their effects as they go.
    world::clearDungeonRegistry();
    render::gVisualManager().clearVisualManager();
    world::setWorldSeams(nullptr);
  }

  // A new effect instance's id.
  int32_t newEffect() {
    render::gVisualManager().createEffectInstance(0, 0, render::kParticleSystem, u"trail.prt");
    // The new instance is read from the end of the list, so this relies on creation appending to
    // it.
    return render::gVisualManager().effectInstances.items[render::gVisualManager().effectInstances.count - 1]->id;
  }
  // Null means the manager no longer holds an instance with this id, which is how a test sees that
  // a spent effect was released.
  QuietParticles* particles(int32_t effect) {
    const auto& records = render::gVisualManager().effectInstances;
    for (uint32_t i = 0; i < records.count; ++i) {
      if (records.items[i]->id == effect) return static_cast<QuietParticles*>(records.items[i]->visual);
    }
    return nullptr;
  }
  // Updates the room directly, without going through the instance's list of pending rooms.
  void frame(float dt) {
    clock.frame = dt;
    world::updateRoomEffects(room);
  }
};

// The silent effect has a life of 1.0 and goes from 0.5 to 0 to -0.5 over three frames, leaving on
// the third. The trail's emit time of 0.7 goes to 0.2 and then -0.2, so its emission stops on the
// second frame while its life of 5.0 runs on. The steps of 0.5 are exact in binary, so the silent
// life lands on 0 itself.
TEST(RoomEffects, EmissionStopsAtItsTimeAndTheEntryGoesWhenItsLifeRunsOut) {
  EffectWorld w;
  // The last four numbers hold the translation, so element 12 is the x of 4 that is checked below.
  const float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 2, 1};
  const int32_t silent = w.newEffect();
  const int32_t trail = w.newEffect();
  world::attachRoomEffect(w.room, silent, transform, 0.0f, 1.0f);
  world::attachRoomEffect(w.room, trail, transform, 0.7f, 5.0f);
  ASSERT_EQ(w.room.effects.size(), 2u);
  // No frame has run yet, so it is the attachment itself that stops an effect with no emit time.
  EXPECT_EQ(w.particles(silent)->settings.particlesPerSecond, 0.0f) << "an emit time of 0 never emits";
  EXPECT_EQ(w.room.effects[0].flags[world::kEffectStopped], 1);
  EXPECT_FLOAT_EQ(w.room.effects[0].transform[12], 4.0f);

  w.frame(0.5f);
  EXPECT_EQ(w.particles(trail)->settings.particlesPerSecond, 10.0f);
  w.frame(0.5f);
  EXPECT_EQ(w.particles(trail)->settings.particlesPerSecond, 0.0f) << "its emit time fell below 0";
  ASSERT_EQ(w.room.effects.size(), 2u) << "a life of exactly 0 is not yet over";
  EXPECT_FLOAT_EQ(w.room.effects[0].life, 0.0f);
  w.frame(0.5f);
  ASSERT_EQ(w.room.effects.size(), 1u);
  EXPECT_EQ(w.room.effects[0].effect, trail);
  EXPECT_EQ(w.particles(silent), nullptr) << "the spent instance is released";
  EXPECT_EQ(render::gVisualManager().effectInstances.count, 1u);
}

// Removing an entry moves the next one into its place, so a loop that then stepped on would leave
// b behind. The spent entries sit side by side (a and b) and at the end (d), around the one that
// stays. A life of 0.2 less a frame of 0.5 is -0.3, past its end, while c still has 8.5.
TEST(RoomEffects, SpentEntriesInARowAreAllRemovedInOneUpdate) {
  EffectWorld w;
  const int32_t a = w.newEffect(), b = w.newEffect(), c = w.newEffect(), d = w.newEffect();
  world::attachRoomEffect(w.room, a, nullptr, 1.0f, 0.2f);
  world::attachRoomEffect(w.room, b, nullptr, 1.0f, 0.2f);
  world::attachRoomEffect(w.room, c, nullptr, 1.0f, 9.0f);
  world::attachRoomEffect(w.room, d, nullptr, 1.0f, 0.2f);
  w.frame(0.5f);
  ASSERT_EQ(w.room.effects.size(), 1u);
  EXPECT_EQ(w.room.effects[0].effect, c);
  EXPECT_EQ(render::gVisualManager().effectInstances.count, 1u);
}

// An update asks whether a set is busy before letting it go; releasing the whole room does not
// ask. The second half mixes one sound set with two effects, so both kinds of entry pass through
// the same release.
TEST(RoomEffects, SoundSetsStayWhilePlayingAndThreeEntriesAreAllReleased) {
  EffectWorld w;
  world::attachRoomSoundSet(w.room, 31);
  world::attachRoomSoundSet(w.room, 32);
  // Set 32 is left idle, so the first update releases it however short the frame is.
  w.sounds.busy = {31};
  w.frame(0.1f);
  ASSERT_EQ(w.room.effects.size(), 1u);
  EXPECT_EQ(w.room.effects[0].soundSet, 31);
  EXPECT_EQ(w.sounds.released, std::vector<int32_t>{32});

  const int32_t first = w.newEffect(), second = w.newEffect();
  world::attachRoomEffect(w.room, first, nullptr, 1.0f, 9.0f);
  world::attachRoomEffect(w.room, second, nullptr, 1.0f, 9.0f);
  ASSERT_EQ(w.room.effects.size(), 3u);
  world::releaseRoomEffects(w.room);
  EXPECT_TRUE(w.room.effects.empty());
  // The recorder was not cleared in between: 32 comes from the update and 31 from the release of
  // the room.
  EXPECT_EQ(w.sounds.released, (std::vector<int32_t>{32, 31})) << "a busy set is released all the same";
  EXPECT_EQ(render::gVisualManager().effectInstances.count, 0u);
}

// A global, because the admitter is a plain function with nowhere to carry a test's own data. The
// test clears it before use.
std::vector<int32_t> gAdmitted;
// Must only be called while an arrival is waiting, since it reads the front of the list. Erasing
// the arrival is what lets the room run out of pending work; left in place, it would be admitted
// again on the next call.
void admitFirst(Room& room) {
  gAdmitted.push_back(static_cast<int32_t>(room.arrivals.front().unitId));
  room.arrivals.erase(room.arrivals.begin());
}

// The effect's life of 0.6 is 0.1 after the first update and -0.4 after the second. The sound set
// is busy in the first and idle in the second, so both entries end in the same update and the room
// leaves the list at once.
TEST(RoomEffects, PendingWorkKeepsTheRoomListedUntilEffectsAndArrivalsAreDone) {
  EffectWorld w;
  gAdmitted.clear();
  world::setArrivalAdmitter(&admitFirst);
  world::attachRoomEffect(w.room, w.newEffect(), nullptr, 1.0f, 0.6f);
  world::attachRoomSoundSet(w.room, 5);
  EXPECT_EQ(w.instance.pendingRooms, std::vector<int32_t>{w.room.id()}) << "listed by the first attachment only";

  // The clock is set by hand because updateVisibleRooms reaches the room through the pending list,
  // which is the path under test here.
  w.clock.frame = 0.5f;
  w.sounds.busy = {5};
  w.instance.updateVisibleRooms();
  EXPECT_EQ(w.instance.pendingRooms, std::vector<int32_t>{w.room.id()});
  w.sounds.busy.clear();
  w.instance.updateVisibleRooms();
  EXPECT_TRUE(w.room.effects.empty());
  EXPECT_TRUE(w.instance.pendingRooms.empty()) << "nothing left: the room leaves the list";

  // Arrivals wait out the hold countdown, then come one a frame.
  w.room.arrivals = {{7, 0, 0}, {8, 0, 0}};
  w.clock.hold = 0.5f;
  // True means work is left. With the hold at 0 the first call admits 7 and returns true because 8
  // still waits; the next admits 8 and returns false.
  EXPECT_TRUE(world::serviceRoomPending(w.room));
  EXPECT_TRUE(gAdmitted.empty());
  w.clock.hold = 0.0f;
  EXPECT_TRUE(world::serviceRoomPending(w.room));
  EXPECT_FALSE(world::serviceRoomPending(w.room));
  EXPECT_EQ(gAdmitted, (std::vector<int32_t>{7, 8}));
}

// Two switches act separately: keepCache decides whether the geometry slot goes back to the
// renderer, and attract mode decides whether the units are told. The geometry mark, the room's
// cleared slot id and the release of its effects happen in all three cases.
TEST(RoomEffects, ReleasingRenderDataMarksTheRoomAndHandsTheSlotBack) {
  struct Case {
    const char* name;
    bool keepCache, attract;
    // What is expected: the slot is handed back when keepCache is false, and units are released
    // when attract mode is off.
    bool slotHandedBack, unitsReleased;
  } cases[] = {
      {"slot handed back", false, false, true, true},
      {"slot dropped", true, false, false, true},
      {"attract mode", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectWorld w;
    RenderDataUnits units;
    world::setWorldUnits(&units);
    core::gConfig().setConfigInt(cfg::kAttractMode, c.attract ? 1 : 0);
    // Kept apart from the room's renderCacheId, which the release sets to -1, so the slot can
    // still be looked up afterwards.
    int32_t slot = -1;
    w.renderer.acquireRoomGeometrySlot(&slot, static_cast<uint32_t>(w.room.id()));
    w.room.renderCacheId = slot;
    // One unit in each of the three lists, with different ids, so a list left out or visited out
    // of order shows up in the record.
    w.room.unitIds = {11};
    w.room.extraUnits = {12};
    w.room.thirdUnits = {13};
    world::attachRoomSoundSet(w.room, 4);

    world::releaseRoomRenderData(w.room, c.keepCache);

    EXPECT_EQ(w.room.plan.geometryPending, 1);
    EXPECT_EQ(w.room.renderCacheId, -1);
    // An owner of 0xFFFFFFFF marks a free slot; a dropped slot still carries the room's id.
    EXPECT_EQ(w.renderer.geometrySlots[slot].owner == 0xFFFFFFFFu, c.slotHandedBack);
    const std::vector<std::pair<int32_t, bool>> all = {{11, c.keepCache}, {12, c.keepCache}, {13, c.keepCache}};
    // Each unit must also be told the same keepCache the room was given. In attract mode the
    // expected list is empty.
    EXPECT_EQ(units.released, c.unitsReleased ? all : decltype(all){});
    EXPECT_TRUE(w.room.effects.empty());
    core::gConfig().resetConfigToDefault(cfg::kAttractMode);
    // The recorder lives for one pass of the loop only, so it is unhooked before it is destroyed.
    world::setWorldUnits(nullptr);
  }
}

// Two rooms share one instance and the third is in another, so stopping at the first room or the
// first instance would be caught.
TEST(RoomEffects, ADeviceRecreationMarksEveryRoomOfEveryInstance) {
  EffectWorld w;
  Room& second = *w.instance.createRoom();
  world::DungeonInstance& other = w.addInstance(false);
  Room& elsewhere = *other.createRoom();
  int32_t slots[3];
  Room* rooms[3] = {&w.room, &second, &elsewhere};
  for (int i = 0; i < 3; ++i) {
    w.renderer.acquireRoomGeometrySlot(&slots[i], static_cast<uint32_t>(rooms[i]->id()));
    rooms[i]->renderCacheId = slots[i];
    // Cleared first, so that a 1 found afterwards can only come from the release.
    rooms[i]->plan.geometryPending = 0;
  }
  // Placed in the last room of the other instance, to show that effects are released there too and
  // not just render data.
  world::attachRoomSoundSet(elsewhere, 9);

  world::gDungeonRegistry().releaseAllRenderData(true);

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rooms[i]->plan.geometryPending, 1) << "rebuilt when next drawn";
    EXPECT_EQ(rooms[i]->renderCacheId, -1);
    EXPECT_EQ(w.renderer.geometrySlots[slots[i]].owner, static_cast<uint32_t>(rooms[i]->id()))
        << "the device's reset frees the slots, not the rooms";
  }
  EXPECT_EQ(w.sounds.released, std::vector<int32_t>{9});
}

// The value is mixed as (1 - factor) * neighbour + factor * own: part way that is 0.75 * 0.8 +
// 0.25 * 0.4 = 0.7. The colour is not mixed but switched whole. It is the neighbour's while the
// factor is below 1 and the neighbour has fog, and the room's own once fully faded or when the
// neighbour's value is 0.
TEST(RoomColourBlend, TheNeighboursColourFadesIntoTheRoomsOwn) {
  struct Case {
    const char* name;
    bool neighbour;
    float factor, neighbourValue;
    float value;
    bool neighbourColour;
  } cases[] = {
      {"no neighbour: the blended fields keep their values", false, 0.25f, 0.8f, 9.0f, false},
      {"part way", true, 0.25f, 0.8f, 0.75f * 0.8f + 0.25f * 0.4f, true},
      {"fully faded", true, 1.0f, 0.8f, 0.4f, false},
      {"a neighbour without fog", true, 0.25f, 0.0f, 0.25f * 0.4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room room;
    // The 9.0 here and the 0.5 colour below match neither the room nor its neighbour, so fields
    // left alone can be told from written ones.
    room.blendedValue = 9.0f;
    const float keep[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    std::copy(keep, keep + 4, room.blendedColor);
    room.plan.neighbourFogSet = c.neighbour ? 1 : 0;
    room.plan.blendFactor = c.factor;
    room.plan.fogMultiplier = 0.4f;
    room.plan.neighbourFogMultiplier = c.neighbourValue;
    const float own[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float theirs[4] = {0.9f, 0.8f, 0.7f, 1.0f};
    std::copy(own, own + 4, room.plan.fogColor);
    std::copy(theirs, theirs + 4, room.plan.neighbourFogColor);

    world::blendRoomColour(room);

    // Set even without a neighbour, when the blended fields themselves are not touched.
    EXPECT_EQ(room.blendReady, 1);
    EXPECT_FLOAT_EQ(room.blendedValue, c.value);
    // The neighbour flag is tested first, so the colour column has no effect in the row without
    // one.
    const float* expected = !c.neighbour ? keep : c.neighbourColour ? theirs : own;
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(room.blendedColor[k], expected[k]) << k;
  }
}

// Type 27 is the outdoor room. It takes a background by climate only if it has none yet (-1): 1
// gives the night set, 2 and 3 the howling wind, and 4 nothing. The weather zone is told for every
// room, but the lights are invalidated outdoors only.
TEST(RoomAmbience, EnteringARoomSetsTheZoneAndAnOutdoorRoomsBackground) {
  struct Case {
    const char* name;
    int32_t type, climate, existingSet;
    const char16_t* expectedSet;  // null: the set stays as it was
  } cases[] = {
      {"outdoors in the rain", 27, 1, -1, u"nightambient"},     {"outdoors in snow", 27, 2, -1, u"howlingwindambient"},
      {"outdoors and dry", 27, 3, -1, u"howlingwindambient"},   {"outdoors, another climate", 27, 4, -1, nullptr},
      {"outdoors with a set of its own", 27, 1, 1234, nullptr}, {"indoors", 5, 1, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSounds sounds;
    world::setRoomSoundServices(&sounds);
    Room room;
    room.plan.roomType = c.type;
    room.plan.climate = c.climate;
    room.plan.musicSet = c.existingSet;
    room.lightsValid = 1;

    world::startRoomAmbience(room);

    EXPECT_EQ(sounds.zones, (std::vector<std::pair<int32_t, int32_t>>{{c.type, c.climate}}));
    EXPECT_EQ(room.lightsValid, c.type == 27 ? 0 : 1);
    if (c.expectedSet) {
      // The stored id is looked up and compared by name, so the test does not depend on the number
      // a set was given.
      const audio::SoundSetEntry* entry = audio::gSoundSetRegistry().soundSetEntry(room.plan.musicSet);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->name, c.expectedSet);
    } else {
      EXPECT_EQ(room.plan.musicSet, c.existingSet);
    }
    world::setRoomSoundServices(nullptr);
  }
  // The registry outlives the test, so the sets it gained are cleared once all the cases have run.
  audio::gSoundSetRegistry().clearSoundSets();
}

// The reverb size is the mean of the box's three sides: (10 + 3 + 8) / 3 = 7. The second half runs
// an outdoor and an indoor room through the same hour and climate changes.
TEST(RoomAmbience, ReverbHourAndClimate) {
  RecordingSounds sounds;
  world::setRoomSoundServices(&sounds);
  Room room;
  room.plan.reverbKind = 3;
  room.plan.box = {{0, 0, 0}, {10, 3, 8}};
  world::applyRoomReverb(room);
  ASSERT_EQ(sounds.reverbs.size(), 1u);
  EXPECT_EQ(sounds.reverbs[0].first, 3);
  EXPECT_FLOAT_EQ(sounds.reverbs[0].second, 21.0f * 0.33333334f);
  world::setRoomSoundServices(nullptr);

  for (int32_t type : {27, 5}) {
    SCOPED_TRACE(type);
    Room r;
    r.plan.roomType = type;
    r.lightsValid = 1;
    world::onRoomHourChanged(r, 6);
    world::setRoomClimate(r, 2);
    // Checked after both calls, so it shows that neither of them touches an indoor room's lights.
    EXPECT_EQ(r.lightsValid, type == 27 ? 0 : 1);
    EXPECT_EQ(r.plan.climate, type == 27 ? 2 : 1) << "only outdoor rooms take a climate";
  }
}

}  // namespace
