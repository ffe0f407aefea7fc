/*
 * Lays out, builds and furnishes the levels of a dungeon and moves the player between them.
 * buildRoom takes the site's settings, draws the level count and the merchant's level, and lays
 * out level 0; goDown lays out each further level on the first visit. layOutDungeonLevel cuts the
 * grid into rectangles, links them, hands out the roles and has rooms built through
 * buildDungeonRoom, which ends in furnishRoom. currentLevel indexes levelEntries, which holds each
 * level's entry room and the place above it to return to. siteKind, levelCount, merchantLevel and
 * the grid must be set before a layout.
 */
#include "world/levels/dungeon_generator.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "audio/sound_set_registry.h"
#include "core/random_channels.h"
#include "core/text_helpers.h"
#include "render/renderer_base.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/crypt_furnishing.h"
#include "world/levels/dungeon_furnishing.h"
#include "world/levels/generated_level_support.h"
#include "world/levels/level_generator_factory.h"
#include "world/levels/level_placement.h"
#include "world/plan/plan_params.h"
#include "world/plan/room_plan_builder.h"
#include "world/population/columns.h"
#include "world/portals/plan_portals.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr const char16_t* kLoadingPicture = u"loadingDungeon.tex";
// Bounds the random search in pickRecord, so that a level where no record fits falls through to
// the ordered scans instead of looping forever.
constexpr int kRecordDraws = 9999;

int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }
float uniform() { return core::gRandomChannels().randomUniform(core::kRandomTerrain); }

bool isDungeonKind(int32_t kind) { return kind == 0 || kind == 7 || kind == 14; }

void showLoading(bool show) {
  if (render::gRenderer) render::gRenderer->showLoadingScreen(show, show ? kLoadingPicture : nullptr);
}

bool linksToEntry(const RegionRecord& r, const RegionRecordList& records) {
  for (const RegionLink& l : r.links) {
    for (const RegionRecord& o : records) {
      // Only a direct link counts; a room two steps from the entry may still become the exit.
      if (o.key == l.toKey && o.isEntry) return true;
    }
  }
  return false;
}

// Drawn records first; when the draws find none, the first record that
// qualifies, then the first reachable one other than the entry, and on a
// level where only the entry is reachable the entry itself.
size_t pickRecord(const RegionRecordList& records, size_t entry, const std::function<bool(const RegionRecord&)>& fits) {
  // records must not be empty, or count - 1 would wrap to a huge unsigned bound;
  // layOutDungeonLevel returns early on an empty list.
  const auto count = static_cast<int32_t>(records.size());
  for (int draws = 0; draws < kRecordDraws; ++draws) {
    const auto k = static_cast<size_t>(
        core::gRandomChannels().randomUnsigned(core::kRandomTerrain, 0, static_cast<uint32_t>(count - 1)));
    if (fits(records[k])) return k;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    if (fits(records[k])) return k;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    // The caller's test is dropped here, so on a small level the room returned may already hold
    // another role, such as the exit.
    if (records[k].reachable && k != entry) return k;
  }
  return entry;
}

// The instance's cached level values are stale once the player changes level.
void resetLevelTable() {
  if (DungeonInstance* instance = gDungeonRegistry().current()) {
    std::fill(std::begin(instance->levelTable), std::end(instance->levelTable), -1.0f);
  }
}

void applyDungeonStyle(RoomPlan& plan, float wallThickness, const core::Vector3& size) {
  plan.wallStyle = 16;
  plan.archWidth = 1.0f;
  plan.archHeight = 1.0f;
  plan.archDepth = 0.25f;
  for (uint32_t t : {kTrimArchVertical, kTrimArchHorizontal, kTrimArchThreshold}) {
    // The trim constants count from 1, the trims array from 0.
    plan.trims[t - 1].sizes[0] = 0.1f;
    plan.trims[t - 1].sizes[1] = 0.15f;
  }
  plan.panelWidthTess = 4;
  plan.panelHeightTess = 3;
  plan.floorTess = 4;
  // A negative thickness asks for the default of 0.5; 0 is kept as given.
  plan.wallThickness = wallThickness < 0.0f ? 0.5f : wallThickness;
  plan.ceilingStyle = 0x100000;
  plan.columnRadius = 0.5f;
  plan.columnLayout = 0x800;
  plan.columnStyle = 4;
  plan.columnCapitalStyle = 4;
  plan.columnBaseStyle = 4;
  plan.size = size;
}

void applySiteLook(RoomPlan& plan, int32_t kind) {
  WorldSeams& seams = worldSeams();
  // The order matters: the code below fills slots 0 to 2 with the wall texture, 3 with the
  // ceiling, 4 with the floor and 5 to 7 with the trim.
  TextureHandle* slots[8] = {&plan.wallTexture,
                             &plan.wallCapTexture,
                             &plan.ornamentTexture,
                             &plan.ceilingTexture,
                             &plan.floorTexture,
                             &plan.trims[kTrimArchVertical - 1].texture,
                             &plan.trims[kTrimArchHorizontal - 1].texture,
                             &plan.trims[kTrimArchThreshold - 1].texture};
  // Handles already in the plan are released before new ones overwrite them. A kind that is not a
  // dungeon kind stops after this and gets neither textures nor music here.
  for (TextureHandle* slot : slots) seams.releaseTexture(*slot);
  if (!isDungeonKind(kind)) return;
  const int k = kind == 0 ? 0 : kind == 7 ? 1 : 2;
  static constexpr const char16_t* kWall[3] = {u"dungeonwall.tex", u"dungeonwallsnow.tex", u"dungeonwallsand.tex"};
  static constexpr const char16_t* kCeiling[3] = {u"dungeonceiling.tex", u"dungeonceilingsnow.tex",
                                                  u"dungeonceilingsand.tex"};
  static constexpr const char16_t* kFloor[3] = {u"dungeonfloor.tex", u"dungeonfloorsnow.tex", u"dungeonfloorsand.tex"};
  plan.musicSet = audio::findOrAddSoundSet(kind == 0 ? u"caveambient" : u"howlingwindambient");
  for (int i = 0; i < 3; ++i) *slots[i] = seams.acquireTexture(kWall[k], 1, 0);
  *slots[3] = seams.acquireTexture(kCeiling[k], 1, 0);
  *slots[4] = seams.acquireTexture(kFloor[k], 1, 0);
  for (int i = 5; i < 8; ++i) *slots[i] = seams.acquireTexture(u"dungeontrim.tex", 1, 0);
}

}  // namespace

int32_t dungeonSiteKind(int32_t kind, bool& remapped) {
  // 4 becomes 0, 11 becomes 7 and 18 becomes 14; any other kind passes through unchanged.
  remapped = kind == 4 || kind == 11 || kind == 18;
  return remapped ? kind - 4 : kind;
}

DungeonGenerator::~DungeonGenerator() {
  roomGrid.clear();
  levelEntries.clear();
}

void DungeonGenerator::displayName(char16_t* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return;
  // One place is kept for the terminator: a capacity of 8 takes at most 7 characters. Zero was
  // turned away above, so the subtraction cannot wrap.
  const size_t n = std::min<size_t>(areaName.size(), capacity - 1);
  std::copy_n(areaName.data(), n, buffer);
  buffer[n] = 0;
}

void DungeonGenerator::resetGrid(int32_t width, int32_t height) {
  // Negative sizes become 0 before the product, where the cast would otherwise turn them into huge
  // unsigned counts.
  gridWidth = std::max(width, 0);
  gridHeight = std::max(height, 0);
  roomGrid.assign(static_cast<size_t>(gridWidth) * static_cast<size_t>(gridHeight), 0);
}

void DungeonGenerator::setGridCell(int32_t x, int32_t y, uint16_t id) {
  if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight) return;
  // Cells are stored row by row: with a width of 12, cell (3, 2) is index 2 * 12 + 3 = 27.
  roomGrid[static_cast<size_t>(y) * static_cast<size_t>(gridWidth) + static_cast<size_t>(x)] = id;
}

uint16_t DungeonGenerator::gridCell(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight) return 0;
  return roomGrid[static_cast<size_t>(y) * static_cast<size_t>(gridWidth) + static_cast<size_t>(x)];
}

bool DungeonGenerator::isGridFree(int32_t x, int32_t y, int32_t w, int32_t h) const {
  // The bounds need their own test because gridCell returns 0 off the grid, which would read as
  // free.
  if (x < 0 || y < 0 || x + w > gridWidth || y + h > gridHeight) return false;
  for (int32_t cy = y; cy < y + h; ++cy) {
    for (int32_t cx = x; cx < x + w; ++cx) {
      if (gridCell(cx, cy) != 0) return false;
    }
  }
  return true;
}

void DungeonGenerator::fillGridRect(uint16_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t cy = y; cy < y + h; ++cy) {
    for (int32_t cx = x; cx < x + w; ++cx) setGridCell(cx, cy, id);
  }
}

void DungeonGenerator::clearGridId(uint16_t id) { std::replace(roomGrid.begin(), roomGrid.end(), id, uint16_t{0}); }

// Width is settled before height, so a run of 5 cells with one taken cell beneath it gives 5 by 1,
// even where a narrower rectangle could go deeper. When the start cell is taken both sizes stay 0
// and nothing is filled. From a free cell both come out at least 1, which the fill loop in
// layOutDungeonLevel relies on to end.
void DungeonGenerator::claimLargestRect(int32_t x, int32_t y, int32_t& outW, int32_t& outH, uint16_t id) {
  outW = 0;
  outH = 0;
  while (x + outW < gridWidth && isGridFree(x + outW, y, 1, 1)) ++outW;
  if (outW == 0) return;
  while (y + outH < gridHeight && isGridFree(x, y + outH, outW, 1)) ++outH;
  fillGridRect(id, x, y, outW, outH);
}

void DungeonGenerator::enterLevelMessage() {
  // Levels count from 0 in the code and from 1 on screen, so currentLevel must already hold the
  // new level when this is called.
  const std::u16string text = u"Entering " + areaName + u" level " + decimalText(currentLevel + 1);
  worldSeams().addMessage(text.c_str());
}

void DungeonGenerator::buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t culture,
                                 int32_t returnTo) {
  // 1., 2.
  cultureIndex = culture;
  if (returnTo != -1) returnInstance = returnTo;
  // A call with a source room only stores the culture and the return instance; no level is laid
  // out.
  if (fromRoom) {
    outRoomId = -1;
    return;
  }
  // 3.
  bool remapped = false;
  WorldSeams::WorldMapSite site;
  if (worldSeams().chosenWorldMapSite(site)) {
    areaName = site.title.substr(0, kAreaNameSize - 1);
    siteKind = dungeonSiteKind(site.siteKind, remapped);
    rewardType = site.rewardType;
  } else {
    areaName = u"DUNGEON TEST";
    siteKind = 0;
    rewardType = -1;
    worldSeams().noteQuestChanged();
  }
  // 4.
  if (isDungeonKind(siteKind)) showLoading(true);
  // 5.
  currentLevel = 0;
  const int32_t recorded = worldSeams().resumeLevel();
  // Below 3 the dungeon starts with one level and nothing is drawn. A recorded 5 draws 1 to 3 and
  // adds one unless the site was remapped: 2 to 4 for kind 7, 1 to 3 for kind 11.
  // layOutDungeonLevel may still raise the count.
  levelCount = recorded < 3 ? 1 : drawInt(1, 3);
  if (!remapped && recorded > 2) levelCount += 1;
  // 6.
  merchantLevel = drawInt(0, levelCount - 1);
  const int32_t w = drawInt(12, 15);
  const int32_t h = drawInt(12, 15);
  resetGrid(w, h);
  // 7.
  int32_t entry = -1;
  layOutDungeonLevel(entry, kDungeonRoomType, 0, portal, culture);
  // Level 0 has no level above it, and goUp never reads its return place because it branches off
  // at currentLevel 0. The push is still needed to keep index and level number in step.
  levelEntries.push_back(LevelEntry{-1, {0.0f, 0.0f, 0.0f}, entry});
  // A later loading screen would show the picture still held.
  showLoading(false);
  enterLevelMessage();
  outRoomId = entry;
}

void DungeonGenerator::layOutDungeonLevel(int32_t& outRoomId, int32_t roomType, int32_t, Portal* portal,
                                          int32_t culture) {
  outRoomId = -1;
  RegionRecordList records;
  auto addRecord = [&](int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
    RegionRecord r;
    r.key = key;
    r.roomType = roomType;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    records.push_back(std::move(r));
  };
  // 1.
  int32_t count = 0;
  for (int32_t tries = 0; tries < kDungeonPlacementTries && count < kDungeonMaxRandomRooms; ++tries) {
    int32_t w = drawInt(2, 7);
    int32_t h = drawInt(2, 7);
    // Keeps a randomly placed room from being 5 or more cells both ways: 7 by 6 becomes 3 by 6 or
    // 7 by 3.
    if (w >= 5 && h >= 5) {
      if (uniform() < 0.5f) {
        w /= 2;
      } else {
        h /= 2;
      }
    }
    // The upper bound stays positive: these rooms reach 7 cells at most, and buildRoom and goDown
    // make grids of at least 10.
    const int32_t x = drawInt(0, gridWidth - w);
    const int32_t y = drawInt(0, gridHeight - h);
    if (!isGridFree(x, y, w, h)) continue;
    ++count;
    // The key is also the id written to the grid, so numbering starts at 1; 0 marks a free cell.
    addRecord(count, x, y, w, h);
    fillGridRect(static_cast<uint16_t>(count), x, y, w, h);
  }
  // 2.
  for (bool found = true; found;) {
    // Passes repeat until one finds no free cell. Each claim takes at least the cell it starts
    // from, so the loop ends, and by then every cell belongs to a record.
    found = false;
    for (int32_t y = 0; y < gridHeight; ++y) {
      for (int32_t x = 0; x < gridWidth; ++x) {
        if (gridCell(x, y) != 0) continue;
        found = true;
        ++count;
        int32_t w = 0, h = 0;
        claimLargestRect(x, y, w, h, static_cast<uint16_t>(count));
        addRecord(count, x, y, w, h);
        // Leaves the row after one claim; what is still free in it waits for the next pass.
        break;
      }
    }
  }
  // Only a grid without cells leaves the list empty, and records[0] is used below.
  if (records.empty()) return;
  // 3.
  const RegionGridView view{gridWidth, gridHeight, [this](int32_t x, int32_t y) { return int32_t{gridCell(x, y)}; }};
  const RegionGraphRules rules;
  linkRegions(view, records, rules);
  // 4.
  markReachable(records[0], records);
  const auto reachable =
      std::count_if(records.begin(), records.end(), [](const RegionRecord& r) { return r.reachable; });
  // Raised before the rooms are built, since furnishRoom compares currentLevel with levelCount. A
  // single level with 5 reachable rooms becomes the first of two, and its exit gets stairs down
  // instead of the reward.
  if (reachable < 6) levelCount += 1;
  // 5.
  size_t entry = 0;
  // Takes the first reachable record of at most 4 by 4 cells; without one, record 0 stays the
  // entry.
  for (size_t k = 0; k < records.size(); ++k) {
    if (records[k].reachable && records[k].w <= 4 && records[k].h <= 4) {
      entry = k;
      break;
    }
  }
  // Each role is flagged before the next is picked, because the tests that follow read the flags
  // to keep entry, exit, merchant and shrine apart.
  records[entry].isEntry = 1;
  // 6.
  const size_t exit = pickRecord(
      records, entry, [&](const RegionRecord& r) { return r.reachable && !r.isEntry && !linksToEntry(r, records); });
  records[exit].isExit = 1;
  // 7.
  if (merchantLevel == currentLevel) {
    const size_t merchant =
        pickRecord(records, entry, [](const RegionRecord& r) { return r.reachable && !r.isEntry && !r.isExit; });
    records[merchant].isMerchant = 1;
  }
  // 8.
  const size_t shrine = pickRecord(
      records, entry, [](const RegionRecord& r) { return r.reachable && !r.isEntry && !r.isExit && !r.isMerchant; });
  records[shrine].isShrine = 1;
  // 9.
  RegionRoomBuilder builder = [this](RegionRecord& record, EntryPairList& entries, PortalSpecList& exits,
                                     int32_t cultureIdx, float cellSize, const core::Vector3& size, float thickness,
                                     float offset) {
    int32_t id = -1;
    buildDungeonRoom(id, record, entries, cultureIdx, cellSize, size, exits, thickness, offset);
    return id;
  };
  // Starts a single build, at the first record without a room, and stops. The other rooms are left
  // to buildRegionRoom, which is handed the whole record list and the builder for that.
  for (RegionRecord& r : records) {
    if (r.roomId != -1) continue;
    int32_t first = -1;
    buildRegionRoom(first, nullptr, portal, culture, r, kDungeonCellSize, records, rules, builder);
    break;
  }
  // Read before the next line moves the records away.
  outRoomId = records[entry].roomId;
  lastRecords = std::move(records);
}

int32_t DungeonGenerator::chooseDungeonMonster() { return dungeonMonsterType(uniform(), siteKind); }

void DungeonGenerator::buildDungeonRoom(int32_t& outRoomId, RegionRecord& record, EntryPairList& entries,
                                        int32_t culture, float cellSize, const core::Vector3& size,
                                        PortalSpecList& exits, float wallThickness, float heightOffset) {
  outRoomId = -1;
  DungeonInstance* instance = gDungeonRegistry().current();
  // Without a current instance there is nothing to create the room in, and the caller gets -1.
  if (!instance) return;
  Room& room = *instance->createRoom();
  RoomPlan& plan = room.plan;
  plan.roomType = record.roomType;
  plan.roomFlags = 0x400000;
  plan.reverbKind = 3;
  // Taken before the draws that clutter and furnish this room, so the plan holds the state they
  // start from.
  plan.terrainState = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
  const CultureRecord* cultureRecord = cultureAt(culture);
  const LocaleDescription* locale = currentLocaleDescription();
  // Where these steps set the same field the later one wins: culture, then locale, then the
  // generator's own values, and the dungeon style over them all.
  if (cultureRecord) applyCultureParams(*cultureRecord, plan);
  if (locale) applyCultureParams(*locale, plan);
  applyCultureParams(*this, plan);
  applyDungeonStyle(plan, wallThickness, size);
  // One storey's height whatever the storey count; the wall top does not add.
  sizeRoomPlan(plan, size.x, size.z, size.y, heightOffset);
  plan.box.max.y = plan.box.min.y + size.y;
  plan.outerBox.max.y = plan.box.max.y + 0.5f;
  plan.ceilingSpanAngle = size.y;
  applyTerrainQuality(plan);
  WallSegmentList walls{16};
  WallOpeningList openings{16};
  std::vector<int32_t> portalIds;
  buildRoomOutline(nullptr, plan, cellSize, walls);
  float stairTrend = heightOffset;
  completeRoomPlan(nullptr, plan, stairTrend, room);
  assembleRoomOpenings(room, exits, entries, portalIds, openings, walls, cultureRecord, locale, stairTrend);
  plan.globalAmbient[0] = 0.01f;
  plan.globalAmbient[1] = 0.01f;
  plan.globalAmbient[2] = 0.01f;
  plan.globalAmbient[3] = 1.0f;
  // Comes after the parameter steps, so that the site's textures and music are the ones that stay.
  applySiteLook(plan, siteKind);
  finishRoom(room, portalIds, openings, walls, true);
  placeClutter(room);
  // Furnishing measures plan.box, so it has to wait until the box has its final size.
  furnishRoom(room, record, cellSize);
  outRoomId = room.id();
}

void DungeonGenerator::furnishRoom(Room& room, const RegionRecord& record, float cellSize) {
  DungeonFurnishing f{room, siteKind};
  CryptFurnishing stairs{room, siteKind};
  const bool lastLevel = currentLevel >= levelCount - 1;
  // 1.
  if (record.isShrine) placeTreasure(room, kShrineIdentify);
  // 2.
  if (record.isEntry) {
    placeTreasure(room, kPoolRefillHealth);
  } else if (!f.trap()) {
    // Reached only when trap placed nothing, so a room never gets both a trap and a shrine or pool
    // from these two calls.
    f.shrineOrPool();
  }
  // 3., 4.
  if (record.isEntry) {
    stairs.stairsUp(cellSize);
    if (lastLevel) {
      // Stored already marked as shown, so entering does not display it.
      const std::u16string_view text = u"The treasure you seek lies somewhere on this level ...";
      const size_t n = std::min<size_t>(text.size(), kEntryTextSize - 1);
      std::copy_n(text.data(), n, room.plan.entryText);
      room.plan.entryText[n] = 0;
      room.plan.entryTextShown = 1;
    }
  } else if (record.isExit) {
    if (lastLevel) {
      // A rewardType of -1 falls back to kCryptRewardCategory.
      placeTreasure(room, rewardType != -1 ? rewardType : kCryptRewardCategory);
      placeChampionGroup(room, chooseDungeonMonster(), kMobBossZone, 1);
      // The number of groups is drawn once, when the loop starts, while each group draws its own
      // monster, so the types can differ.
      for (int32_t i = drawInt(2, 5); i > 0; --i) placeChampionGroup(room, chooseDungeonMonster(), kMobBossRoaming, 1);
    } else {
      stairs.stairsDown();
      placeChampionGroup(room, chooseDungeonMonster(), kMobBossLevel, 1);
      for (int32_t i = drawInt(0, 2); i > 0; --i) placeChampionGroup(room, chooseDungeonMonster(), kMobBossRoaming, 1);
    }
  }
  // 5.
  if (record.isMerchant) placeTreasure(room, kTradeCabinet);
  // 6.
  f.stacks();
  // These steps run for every role; of the furnishing below, only the monsters skip the entry
  // room.
  f.cratesAndBarrels();
  f.chests();
  f.torches();
  // 7.
  if (!record.isEntry) f.monsters(record.isExit != 0);
  // 8.
  f.critters();
}

void DungeonGenerator::goDown(int32_t& outRoomId) {
  ++currentLevel;
  // A level already visited is entered again without any draw. Going down from level 0 for the
  // first time makes currentLevel 1 while levelEntries holds one element, so the test fails and a
  // level is laid out.
  if (currentLevel >= 0 && static_cast<size_t>(currentLevel) < levelEntries.size()) {
    outRoomId = levelEntries[static_cast<size_t>(currentLevel)].entryRoomId;
    enterLevelMessage();
    movePlayerToCentre(outRoomId);
    resetLevelTable();
    return;
  }
  if (isDungeonKind(siteKind)) showLoading(true);
  // Must be read before the player is moved, since goUp later returns them to this spot.
  const PlayerPlace from = playerPlace();
  const int32_t w = drawInt(10, 20);
  const int32_t h = drawInt(10, 20);
  // The grid of the level above is overwritten here; going back needs only its rooms and
  // levelEntries.
  resetGrid(w, h);
  int32_t entry = -1;
  layOutDungeonLevel(entry, kDungeonRoomType, 0, nullptr, cultureIndex);
  // Lands at index currentLevel, because the test above let through only a level one past the end.
  levelEntries.push_back(LevelEntry{from.roomId, from.position, entry});
  enterLevelMessage();
  movePlayerToCentre(entry);
  resetLevelTable();
  showLoading(false);
  outRoomId = entry;
}

void DungeonGenerator::goUp(int32_t& outRoomId) {
  outRoomId = -1;
  if (currentLevel <= 0) {
    // From the top level the way out leads to the locale of the instance the player came from.
    // Each link may be absent: no return instance, no such dungeon, or a negative locale index all
    // leave locale null.
    const DungeonInstance* back = returnInstance != -1 ? dungeonAt(returnInstance) : nullptr;
    const LocaleRecord* locale =
        back && back->localeIndex >= 0
            ? core::ptrArrayAt(gDungeonRegistry().locales, static_cast<uint32_t>(back->localeIndex))
            : nullptr;
    // A missing locale and the one named here both get the blocked message. outRoomId stays -1
    // either way, as no room of this dungeon is entered.
    if (locale && core::compareNoCase(locale->name.c_str(), u"wizardkeep") != 0) {
      worldSeams().requestLocaleSwitch(locale->name.c_str());
    } else {
      worldSeams().addMessage(u"This route is blocked.  Your exit lies deeper");
    }
    return;
  }
  if (static_cast<size_t>(currentLevel) >= levelEntries.size()) return;
  // The return place is stored with the level being left, so it is read before currentLevel drops;
  // the message after that then names the level above.
  const LevelEntry entry = levelEntries[static_cast<size_t>(currentLevel)];
  --currentLevel;
  enterLevelMessage();
  worldSeams().movePlayerToRoomPoint(entry.returnRoomId, entry.returnPosition);
  resetLevelTable();
  outRoomId = entry.returnRoomId;
}

namespace {
// The caller receives a plain pointer to a new object and has to take ownership of it.
LevelGenerator* makeDungeonGenerator() { return new DungeonGenerator; }
}  // namespace

void registerDungeonGenerator() { registerLevelGeneratorMaker(LevelGeneratorKind::kDungeon, makeDungeonGenerator); }

}  // namespace world
