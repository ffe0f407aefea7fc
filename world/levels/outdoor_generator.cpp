/*
 * Plans a chain of two to four outdoor rooms and builds one of them per call. A buildRoom call
 * without a source room reads the chosen world map site and has layOut record each room's
 * directions and its entry and goal marks; every call then builds the first record that has no
 * room id yet. buildOutdoorRoom fills the plan, finishes the room and furnishes it, with goal
 * contents where the record is marked. The site kind, terrain and reward set by the first call
 * serve all later ones, so that call has to come first.
 */
#include "world/levels/outdoor_generator.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "audio/sound_set_registry.h"
#include "core/random_channels.h"
#include "render/renderer_base.h"
#include "world/effects/room_ambience.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/crypt_furnishing.h"
#include "world/levels/dungeon_furnishing.h"
#include "world/levels/generated_level_support.h"
#include "world/levels/level_generator_factory.h"
#include "world/levels/level_placement.h"
#include "world/levels/outdoor_furnishing.h"
#include "world/plan/plan_params.h"
#include "world/plan/room_plan_builder.h"
#include "world/population/columns.h"
#include "world/portals/plan_portals.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"

namespace world {

namespace {

// One picture for all three terrains.
constexpr const char16_t* kLoadingPicture = u"loadingForest.tex";
// Upper limit on redraws in pickDirectionExcept, so that its loop ends whatever the channel
// returns.
constexpr int kDirectionDraws = 100;

int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }
uint32_t drawUnsigned(uint32_t lo, uint32_t hi) {
  return core::gRandomChannels().randomUnsigned(core::kRandomTerrain, lo, hi);
}
float uniform() { return core::gRandomChannels().randomUniform(core::kRandomTerrain); }

void showLoading(bool show) {
  // Without a renderer this does nothing, so levels can be built with no display.
  if (render::gRenderer) render::gRenderer->showLoadingScreen(show, show ? kLoadingPicture : nullptr);
}

// Applied after the culture and locale parameters, so these values replace theirs.
void applyOutdoorStyle(RoomPlan& plan, const core::Vector3& size) {
  plan.ceilingStyle = 1;
  plan.wallStyle = 2;
  plan.panelHeightTess = 1;
  plan.floorTess = 8;
  plan.panelWidthTess = 4;
  plan.wallThickness = 0.1f;
  plan.size = size;
}

void applyTerrainLook(RoomPlan& plan, int32_t terrain) {
  const TerrainLook& look = terrainLook(terrain);
  if (look.soundSet) plan.musicSet = audio::findOrAddSoundSet(look.soundSet);
  WorldSeams& seams = worldSeams();
  TextureHandle* slots[3] = {&plan.wallTexture, &plan.floorTexture, &plan.wallCapTexture};
  // Whatever the plan holds by now is released first. A terrain without a look returns after this
  // with nothing acquired, and its music set is left as it was.
  for (TextureHandle* slot : slots) seams.releaseTexture(*slot);
  if (!look.wallTexture) return;
  plan.wallTexture = seams.acquireTexture(look.wallTexture, 1, 0);
  plan.floorTexture = seams.acquireTexture(look.floorTexture, 1, 0);
  plan.wallCapTexture = seams.acquireTexture(look.wallTexture, 1, 0);
}

// Stored already marked as shown, so entering does not display it.
void storeShownEntryText(RoomPlan& plan, std::u16string_view text) {
  // Longer text is cut so that the terminator still fits in entryText.
  const size_t n = std::min<size_t>(text.size(), kEntryTextSize - 1);
  std::copy_n(text.data(), n, plan.entryText);
  plan.entryText[n] = 0;
  plan.entryTextShown = 1;
}

}  // namespace

// Maps a world map site kind to its terrain, goal and entry text. The pointer is into a static
// table and stays valid; a kind not listed gives null, which callers must test for.
const OutdoorSite* outdoorSite(int32_t siteKind) {
  using G = OutdoorGoal;
  static constexpr OutdoorSite kSites[] = {
      {3, 1, G::kTreasure, u"The treasure you seek lies somewhere in this forest ..."},
      {4, 1, G::kDungeonEntrance, u"Seek out the entrance to the dungeon located in this forest"},
      {6, 1, G::kCryptEntrance, u"Seek out the entrance to the crypt located in this forest"},
      {10, 2, G::kTreasure, u"The treasure you seek lies somewhere in this snowy forest ..."},
      {11, 2, G::kDungeonEntrance, u"Seek out the entrance to the icy dungeon located in this forest"},
      {13, 2, G::kCryptEntrance, u"Seek out the entrance to the icy crypt located in this forest"},
      {17, 3, G::kTreasure, u"The treasure you seek lies somewhere in this oasis ..."},
      {18, 3, G::kDungeonEntrance, u"Seek out the entrance to the dungeon located in this oasis"},
      {20, 3, G::kCryptEntrance, u"Seek out the entrance to the crypt located in this oasis"},
  };
  for (const OutdoorSite& site : kSites) {
    if (site.siteKind == siteKind) return &site;
  }
  return nullptr;
}

OutdoorGenerator::~OutdoorGenerator() { rooms.clear(); }

void OutdoorGenerator::displayName(char16_t* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return;
  // One place is kept for the terminator: a capacity of 8 copies at most 7 characters.
  const size_t n = std::min<size_t>(areaName.size(), capacity - 1);
  std::copy_n(areaName.data(), n, buffer);
  buffer[n] = 0;
}

void OutdoorGenerator::useDungeonEntrance(int32_t&) {
  const OutdoorSite* site = outdoorSite(siteKind);
  // Reacts only when the site's goal is a dungeon entrance, and asks for a locale switch instead
  // of building a room. The crypt version below works the same way for its own goal.
  if (site && site->goal == OutdoorGoal::kDungeonEntrance) worldSeams().requestLocaleSwitch(u"raskodungeon");
}

void OutdoorGenerator::useCryptEntrance(int32_t&) {
  const OutdoorSite* site = outdoorSite(siteKind);
  if (site && site->goal == OutdoorGoal::kCryptEntrance) worldSeams().requestLocaleSwitch(u"raskoCrypt");
}

// Redraws until the direction differs from the excluded one. An excluded value outside 0 to 3,
// such as -1, bars nothing, so the first draw is taken. If all 100 draws hit the excluded
// direction, the last one is returned anyway.
int32_t OutdoorGenerator::pickDirectionExcept(int32_t excluded) {
  bool taken[4] = {false, false, false, false};
  if (excluded >= 0 && excluded <= 3) taken[excluded] = true;
  int32_t direction = 0;
  for (int draws = 0; draws < kDirectionDraws; ++draws) {
    direction = drawInt(0, 3);
    if (!taken[direction]) break;
  }
  return direction;
}

// Below resume level 3 the count is fixed at 2 and takes no draw; from level 3 on it is drawn from
// 2 to 4. The entry room is drawn from the whole chain, so it can also be the goal room.
void OutdoorGenerator::layOut() {
  // 5.
  const int32_t count = worldSeams().resumeLevel() < 3 ? 2 : static_cast<int32_t>(drawUnsigned(2, 4));
  // 6.
  const int32_t entry = drawInt(0, count - 1);
  // 7.
  rooms.clear();
  for (int32_t k = 0; k < count; ++k) {
    OutdoorRoomRecord record;
    // rooms.back() is still the previous room here, as the new record is pushed last. A room left
    // through one side is entered from the opposite side in the next, and the exit drawn below
    // avoids that side so the two doors do not share a wall.
    if (k > 0) record.entryDirection = oppositeDirection(rooms.back().exitDirection);
    record.exitDirection = pickDirectionExcept(record.entryDirection);
    rooms.push_back(record);
  }
  // 8.
  rooms[static_cast<size_t>(entry)].isEntry = 1;
  rooms.back().isGoal = 1;
  // The last room leads nowhere, and -1 makes buildOutdoorRoom leave out the exit.
  rooms.back().exitDirection = -1;
}

void OutdoorGenerator::buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t culture,
                                 int32_t returnTo) {
  outRoomId = -1;
  cultureIndex = culture;
  // 1. On every call, whether or not it lays out.
  currentLevel = 0;
  if (returnTo != -1) returnInstance = returnTo;
  const bool first = fromRoom == nullptr;
  if (first) {
    // 2.
    WorldSeams::WorldMapSite site;
    if (worldSeams().chosenWorldMapSite(site)) {
      areaName = site.title.substr(0, std::min<size_t>(site.title.size(), 255));
      siteKind = site.siteKind;
      rewardType = site.rewardType;
    } else {
      areaName = u"FOREST TEST";
      // The fallback site is an oasis with a treasure goal; a reward of -1 makes furnishGoal use
      // the default reward category.
      siteKind = 17;
      rewardType = -1;
      worldSeams().noteQuestChanged();
    }
    // 3.
    const OutdoorSite* look = outdoorSite(siteKind);
    // An unknown site kind drops the rooms of any earlier layout and returns -1. This happens
    // before the loading screen is shown, so there is none to hide.
    if (!look) {
      rooms.clear();
      return;
    }
    terrain = look->terrain;
    goal = look->goal;
    // 4.
    showLoading(true);
    layOut();
  }
  // Records are used strictly in chain order; fromRoom is not looked up, so calls must arrive in
  // that order. Once all rooms are built, outRoomId stays -1.
  const auto next = std::find_if(rooms.begin(), rooms.end(), [](const OutdoorRoomRecord& r) { return r.roomId == -1; });
  if (next != rooms.end()) {
    int32_t id = -1;
    buildOutdoorRoom(id, fromRoom, portal, culture, next->exitDirection, *next);
    // If building failed the id is still -1, so the next call tries the same record again.
    next->roomId = id;
    outRoomId = id;
  }
  // A later loading screen would show the picture still held.
  if (first) showLoading(false);
}

void OutdoorGenerator::buildOutdoorRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t culture,
                                        int32_t exitDirection, const OutdoorRoomRecord& record) {
  outRoomId = -1;
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  // 1.
  const auto x = static_cast<float>(12u * drawUnsigned(6, 12));
  // Both sides are multiples of 12 m, from 6 x 12 = 72 to 12 x 12 = 144. The smallest room is
  // therefore long enough for the 20 m push that packs may apply.
  const auto z = static_cast<float>(12u * drawUnsigned(6, 12));
  const core::Vector3 size{x, kOutdoorRoomHeight, z};
  // 2.
  EntryPairList entries{16};
  // Whether this adds a pair decides the noEntry flag given to furnish below: with no entries,
  // packs and swarms keep clear of the room's middle lines.
  addEntryPair(entries, fromRoom, portal);
  // 3.
  PortalSpecList exits{16};
  if (exitDirection != -1) {
    const int32_t slot = randomSlotOnWall(exitDirection, kOutdoorCellSize, size);
    addPortalSpec(exits, exitDirection, slot, 0, kOutdoorCellSize, kOutdoorRoomHeight, 0.0f, 4, 0.0f);
  }
  // 4.1 The cached level values belong to the room before.
  std::fill(std::begin(instance->levelTable), std::end(instance->levelTable), -1.0f);
  // 4.2, 4.3
  const CultureRecord* cultureRecord = cultureAt(culture);
  const LocaleDescription* locale = currentLocaleDescription();
  Room& room = *instance->createRoom();
  RoomPlan& plan = room.plan;
  plan.roomType = kOutdoorRoomType;
  plan.roomFlags = kAreaForestFlag;
  plan.reverbKind = 5;
  // Stored before the outline and openings are made; moving it past a terrain draw would store a
  // different state.
  plan.terrainState = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
  // 4.4
  if (cultureRecord) applyCultureParams(*cultureRecord, plan);
  if (locale) applyCultureParams(*locale, plan);
  applyCultureParams(*this, plan);
  // 4.5
  applyOutdoorStyle(plan, size);
  // 4.6
  sizeRoomPlan(plan, size.x, size.z, kOutdoorRoomHeight, 0.0f);
  // Has to follow applyOutdoorStyle, whose panel counts it may reduce.
  applyTerrainQuality(plan);
  WallSegmentList walls{16};
  WallOpeningList openings{16};
  std::vector<int32_t> portalIds;
  buildRoomOutline(nullptr, plan, kOutdoorCellSize, walls);
  float stairTrend = 0.0f;
  completeRoomPlan(nullptr, plan, stairTrend, room);
  assembleRoomOpenings(room, exits, entries, portalIds, openings, walls, cultureRecord, locale, 0.0f);
  // 4.7 to 4.9
  setRoomClimate(room, terrain);
  // Comes after the culture and locale parameters so that the terrain's textures and sound replace
  // any they chose.
  applyTerrainLook(plan, terrain);
  // 4.10
  finishRoom(room, portalIds, openings, walls, false);
  // Clutter is left out when the lowest bit of the column layout is set. The outdoor style does
  // not set that field, so its value comes from the other plan steps.
  if ((plan.columnLayout & 1u) == 0) placeClutter(room);
  // 4.11
  if (record.isGoal) furnishGoal(room);
  // 4.12
  if (record.isEntry) placeTreasure(room, kTradeCabinet);
  // 4.13
  furnish(room, record, entries.count == 0);
  // 4.14
  outRoomId = room.id();
}

// Places what the site's goal calls for, then 2 to 4 lone champions near it in the same room. The
// terrain came from the site table and is 1, 2 or 3, so outdoorMonsterType does not return -1
// here.
void OutdoorGenerator::furnishGoal(Room& room) {
  const OutdoorSite* site = outdoorSite(siteKind);
  if (!site) return;
  OutdoorFurnishing f{room, terrain};
  if (site->goal == OutdoorGoal::kDungeonEntrance) {
    f.entrance(kDungeonEntry);
  } else if (site->goal == OutdoorGoal::kCryptEntrance) {
    f.entrance(kCryptEntry);
  } else {
    // A treasure goal uses the reward of the chosen site, or the default category when that is -1.
    // Both go through placeTreasure, which decides between standing in the room and lying in a
    // chest.
    placeTreasure(room, rewardType != -1 ? rewardType : kCryptRewardCategory);
  }
  storeShownEntryText(room.plan, site->goalText);
  for (int32_t i = drawInt(2, 4); i > 0; --i) {
    placeChampionGroup(room, outdoorMonsterType(uniform(), terrain), kMobBossZone, 1);
  }
}

// Furnishes every room, after the goal contents where there are any. Only the roaming champions
// and the noEntry flag make one room's treatment differ from another's, apart from size and
// terrain.
void OutdoorGenerator::furnish(Room& room, const OutdoorRoomRecord& record, bool noEntry) {
  OutdoorFurnishing f{room, terrain};
  f.scatter(kRockCluster, 1, kRockClusterDensity);
  f.trees();
  placeTreasure(room, kShrineIdentify);
  f.scatter(kShrineResistFire, 10, kShrineDensity);
  f.scatter(kPoolRefillHealth, 4, kPoolDensity);
  f.scatter(kChest, 1, kChestDensity);
  // The kinds are consecutive unit ids: five from 244 are 244 to 248, ending just before the
  // cluster at 249. Ids must stay contiguous for scatter to pick among them.
  f.scatter(kRock1, 5, kRockDensity);
  f.scatter(kRockStash1, 5, kRockStashDensity);
  f.scatter(kTorchStanding, 1, kTorchDensity);
  f.packs(noEntry);
  for (int32_t i = drawInt(0, 2); i > 0; --i) {
    placeChampionGroup(room, outdoorMonsterType(uniform(), terrain), kMobBossLevel, 1);
  }
  int32_t roaming = drawInt(1, 4);
  // The goal room gets twice the roaming champions, so 2, 4, 6 or 8 instead of 1 to 4.
  if (record.isGoal) roaming *= 2;
  for (int32_t i = roaming; i > 0; --i) {
    placeChampionGroup(room, outdoorMonsterType(uniform(), terrain), kMobBossRoaming, 1);
  }
  f.critters();
}

namespace {
LevelGenerator* makeOutdoorGenerator() { return new OutdoorGenerator; }
}  // namespace

// Hands the factory a function and not an instance, so each outdoor level can start with a
// generator of its own.
void registerOutdoorGenerator() { registerLevelGeneratorMaker(LevelGeneratorKind::kOutdoor, makeOutdoorGenerator); }

}  // namespace world
