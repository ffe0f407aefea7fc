/*
 * Runs a crypt from its first level down. buildRoom draws the crypt's dimensions and lays out
 * level 0; goDown lays out each further level on its first visit, and goUp leads back.
 * layOutCryptLevel carves the grid, scans it into region records, links and marks them, then
 * starts the region graph, which calls back into buildCryptRoom for the rooms. currentLevel ties
 * it together: it indexes levelEntries and decides the merchant, stairs and reward, so it must be
 * set before a level is laid out.
 */
#include "world/levels/crypt_generator.h"

#include <algorithm>
#include <string>

#include "audio/sound_set_registry.h"
#include "core/random_channels.h"
#include "core/text_helpers.h"
#include "render/renderer_base.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/crypt_furnishing.h"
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

constexpr const char16_t* kLoadingPicture = u"loadingCrypt.tex";
// The exit search gives up drawing after as many draws as the dungeon's.
constexpr int kExitDraws = 9999;

int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }

bool hasLoadingPicture(int32_t kind) { return kind == 2 || kind == 9 || kind == 16; }

void showLoading(bool show) {
  // Without a renderer this does nothing, so a build can run with no screen.
  if (render::gRenderer) render::gRenderer->showLoadingScreen(show, show ? kLoadingPicture : nullptr);
}

// The records the build reaches over the links from the first one.
std::vector<uint8_t> reachedOverLinks(RegionRecordList& records) {
  // The result runs parallel to records, one flag per index. A flag is set when its record is
  // pushed, not when it is popped, so a cycle of links cannot push a record twice. A link whose
  // key matches no record is passed over.
  std::vector<uint8_t> reached(records.size(), 0);
  if (records.empty()) return reached;
  std::vector<size_t> todo{0};
  reached[0] = 1;
  while (!todo.empty()) {
    const size_t at = todo.back();
    todo.pop_back();
    for (const RegionLink& l : records[at].links) {
      for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].key != l.toKey) continue;
        if (!reached[k]) {
          reached[k] = 1;
          todo.push_back(k);
        }
        break;
      }
    }
  }
  return reached;
}

bool linksTo(const RegionRecord& r, int32_t key) {
  return std::any_of(r.links.begin(), r.links.end(), [key](const RegionLink& l) { return l.toKey == key; });
}

// A reached record other than the entry: drawn, then the first not linked
// to the entry, then any; the entry itself on a level with no other.
size_t pickExitRecord(RegionRecordList& records, const std::vector<uint8_t>& reached) {
  // Needs at least one record, since the entry's key is read before the count is tested.
  const int32_t count = static_cast<int32_t>(records.size());
  const int32_t entryKey = records[0].key;
  if (count > 1) {
    // The cap ends the search when no record qualifies. With two records, the second linking to
    // the entry, all the draws give 1 and fail, and the last loop then takes 1.
    for (int draws = 0; draws < kExitDraws; ++draws) {
      const auto k = static_cast<size_t>(drawInt(1, count - 1));
      if (reached[k] && !linksTo(records[k], entryKey)) return k;
    }
    // Finds a qualifying record the draws happened to miss.
    for (size_t k = 1; k < records.size(); ++k) {
      if (reached[k] && !linksTo(records[k], entryKey)) return k;
    }
    for (size_t k = 1; k < records.size(); ++k) {
      if (reached[k]) return k;
    }
  }
  // The entry then becomes the exit too, and furnishRoom gives that room both roles.
  return 0;
}

// Looser than the exit search: a neighbour of the entry will do, and so will the exit's own
// record.
size_t pickMerchantRecord(RegionRecordList& records, const std::vector<uint8_t>& reached) {
  const int32_t count = static_cast<int32_t>(records.size());
  if (count < 2) return 0;
  for (int draws = 0; draws < kExitDraws; ++draws) {
    const auto k = static_cast<size_t>(drawInt(1, count - 1));
    if (reached[k]) return k;
  }
  for (size_t k = 1; k < records.size(); ++k) {
    if (reached[k]) return k;
  }
  return 0;
}

// Overwrites the slot without releasing what it held, so the caller has to release it first.
void setTexture(TextureHandle& slot, const char16_t* name) { slot = worldSeams().acquireTexture(name, 1, 0); }

// The crypt's fixed decoration, after every style block.
void applyCryptStyle(RoomPlan& plan, float wallThickness, const core::Vector3& size) {
  plan.wallStyle = 32;
  plan.archWidth = 1.0f;
  plan.archHeight = 1.0f;
  plan.archDepth = 0.25f;
  // Trim types count from 1 and the array from 0, hence the t - 1.
  for (uint32_t t : {kTrimArchVertical, kTrimArchHorizontal, kTrimArchThreshold}) {
    plan.trims[t - 1].sizes[0] = 0.1f;
    plan.trims[t - 1].sizes[1] = 0.15f;
  }
  plan.panelWidthTess = 4;
  plan.panelHeightTess = 3;
  plan.floorTess = 4;
  // A negative thickness stands for no choice and gives 0.5; zero is kept as it is.
  plan.wallThickness = wallThickness < 0.0f ? 0.5f : wallThickness;
  plan.ceilingStyle = 0x100000;
  plan.columnRadius = 0.5f;
  plan.columnLayout = 0x800;
  plan.columnStyle = 2;
  plan.columnCapitalStyle = 8;
  plan.columnBaseStyle = 8;
  plan.size = size;
}

void applySiteLook(RoomPlan& plan, int32_t kind) {
  WorldSeams& seams = worldSeams();
  // The order matters below: slots 0 to 2 take the wall texture, 3 the floor and 4 to 6 the trim.
  TextureHandle* slots[7] = {&plan.wallTexture,
                             &plan.wallCapTexture,
                             &plan.ornamentTexture,
                             &plan.floorTexture,
                             &plan.trims[kTrimArchVertical - 1].texture,
                             &plan.trims[kTrimArchHorizontal - 1].texture,
                             &plan.trims[kTrimArchThreshold - 1].texture};
  // Releases the handles left by the style blocks before new ones go over them, or their hold
  // would be lost.
  for (TextureHandle* slot : slots) seams.releaseTexture(*slot);
  const char16_t* wall = kind == 2 ? u"Cryptwall.tex" : kind == 9 ? u"Cryptwallsnow.tex" : u"Cryptwallsand.tex";
  const char16_t* floor = kind == 2 ? u"Cryptfloor.tex" : kind == 9 ? u"Cryptfloorsnow.tex" : u"Cryptfloorsand.tex";
  if (kind == 2 || kind == 9 || kind == 16) {
    plan.musicSet = audio::findOrAddSoundSet(kind == 2 ? u"caveambient" : u"howlingwindambient");
    for (int i = 0; i < 3; ++i) setTexture(*slots[i], wall);
    setTexture(*slots[3], floor);
    for (int i = 4; i < 7; ++i) setTexture(*slots[i], u"dungeontrim.tex");
  }
}

}  // namespace

// 6 becomes 2, 13 becomes 9 and 20 becomes 16; other kinds pass unchanged.
int32_t cryptSiteKind(int32_t kind) {
  // Crypt-entrance sites stand for the kind they lie in.
  if (kind == 6 || kind == 13 || kind == 20) return kind - 4;
  return kind;
}

CryptGenerator::~CryptGenerator() {
  layout.freeLayoutGrid();
  levelEntries.clear();
}

// Cuts the name to capacity - 1 characters so that the closing zero fits. A null buffer or zero
// capacity writes nothing.
void CryptGenerator::displayName(char16_t* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return;
  const size_t n = std::min<size_t>(areaName.size(), capacity - 1);
  std::copy_n(areaName.data(), n, buffer);
  buffer[n] = 0;
}

void CryptGenerator::enterLevelMessage() {
  // Levels count from 0 inside and from 1 for the player, so callers must change currentLevel
  // before calling this.
  const std::u16string text = u"Entering " + areaName + u" level " + decimalText(currentLevel + 1);
  worldSeams().addMessage(text.c_str());
}

void CryptGenerator::buildRoom(int32_t& outRoomId, Room* fromRoom, Portal*, int32_t culture, int32_t returnTo) {
  // 1., 2.
  if (returnTo != -1) returnInstance = returnTo;
  // A call from an existing room gets -1 and builds nothing, because a level's rooms are all built
  // when it is laid out. The return instance has been stored by then.
  if (fromRoom) {
    outRoomId = -1;
    return;
  }
  // 3.
  WorldSeams::WorldMapSite site;
  if (worldSeams().chosenWorldMapSite(site)) {
    areaName = site.title.substr(0, kAreaNameSize - 1);
    siteKind = cryptSiteKind(site.siteKind);
    rewardType = site.rewardType;
  } else {
    areaName = u"CRYPT TEST";
    siteKind = 2;
    rewardType = -1;
  }
  // 4.
  if (hasLoadingPicture(siteKind)) showLoading(true);
  // 5.
  cultureIndex = culture;
  currentLevel = 0;
  // levelCount comes first because it bounds the merchant's level: with 4 levels that is 0 to 3.
  // The grid size is drawn once and serves all levels of this crypt.
  levelCount = drawInt(3, 5);
  merchantLevel = drawInt(0, levelCount - 1);
  gridWidth = drawInt(10, 20);
  gridHeight = drawInt(10, 20);
  // 6.
  int32_t entry = -1;
  layOutCryptLevel(entry, culture);
  // Level 0 has no room above, so its return room is -1; goUp leaves the crypt from there without
  // reading this entry.
  levelEntries.push_back(LevelEntry{-1, {0.0f, 0.0f, 0.0f}, entry});
  // A later loading screen would show the picture still held.
  showLoading(false);
  // 7.
  enterLevelMessage();
  outRoomId = entry;
}

void CryptGenerator::layOutCryptLevel(int32_t& outRoomId, int32_t culture) {
  outRoomId = -1;
  // 1.
  const int32_t randomness = drawInt(40, 60);
  const int32_t sparseness = drawInt(6, 12);
  const int32_t loops = drawInt(60, 90);
  // At least one cell each way, so the conversion to unsigned cannot turn a negative size into a
  // huge one.
  const auto w = static_cast<uint32_t>(std::max(gridWidth, 1));
  const auto h = static_cast<uint32_t>(std::max(gridHeight, 1));
  // The last argument grows with the area in whole-number steps: 10 by 10 gives 50 / 25 = 2, 20 by
  // 20 gives 200 / 25 = 8.
  layout.initLayoutGrid(0, w, h, static_cast<uint32_t>(randomness), static_cast<uint32_t>(sparseness),
                        static_cast<uint32_t>(loops), (w * h / 2) / 25);
  layout.carveLayout();
  // 2.
  auto regionAt = [this](int32_t x, int32_t y) {
    const LayoutCell* c = layout.cellAt(x, y);
    // A position without a cell reads as region 0.
    return c ? c->regionId : 0;
  };
  RegionGridView view{static_cast<int32_t>(w), static_cast<int32_t>(h), regionAt};
  RegionRecordList records = scanRegionRecords(view, 4);
  // The steps below read records[0]; an empty scan leaves the room id at -1.
  if (records.empty()) return;
  // 3.
  const RegionGraphRules rules;
  linkRegions(view, records, rules);
  // 4. to 6.: only rooms the build will reach can hold the way on.
  records[0].isEntry = 1;
  const std::vector<uint8_t> reached = reachedOverLinks(records);
  // The marks must be set before the build starts, since furnishRoom reads them while the rooms
  // are being made.
  records[pickExitRecord(records, reached)].isExit = 1;
  if (merchantLevel == currentLevel) records[pickMerchantRecord(records, reached)].isMerchant = 1;
  // 7.
  RegionRoomBuilder builder = [this](RegionRecord& record, EntryPairList& entries, PortalSpecList& exits,
                                     int32_t cultureIdx, float cellSize, const core::Vector3& size, float thickness,
                                     float offset) {
    int32_t id = -1;
    buildCryptRoom(id, record, entries, cultureIdx, cellSize, size, exits, thickness, offset);
    return id;
  };
  // One start is enough: the build goes on from this record over the links. Starting at the entry
  // makes outRoomId the entry's room.
  for (RegionRecord& r : records) {
    if (r.roomId != -1) continue;
    buildRegionRoom(outRoomId, nullptr, nullptr, culture, r, kCryptCellSize, records, rules, builder);
    break;
  }
}

// Each stage works on what the one before left in the plan: parameters, fixed style, size,
// outline, openings, look, then the finished room and its furnishing. Without a current instance
// the id stays -1.
void CryptGenerator::buildCryptRoom(int32_t& outRoomId, RegionRecord& record, EntryPairList& entries, int32_t culture,
                                    float cellSize, const core::Vector3& size, PortalSpecList& exits,
                                    float wallThickness, float heightOffset) {
  outRoomId = -1;
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  // 1.
  Room& room = *instance->createRoom();
  RoomPlan& plan = room.plan;
  plan.roomType = record.roomType;
  plan.roomFlags = 0x400000;
  plan.reverbKind = 3;
  // Kept before furnishing draws from the same channel, so the plan holds the state from ahead of
  // those draws.
  plan.terrainState = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
  // 2.
  const CultureRecord* cultureRecord = cultureAt(culture);
  const LocaleDescription* locale = currentLocaleDescription();
  // Culture, then locale, then the generator's own parameters: a later call can overwrite what an
  // earlier one set. Culture and locale may be missing.
  if (cultureRecord) applyCultureParams(*cultureRecord, plan);
  if (locale) applyCultureParams(*locale, plan);
  applyCultureParams(*this, plan);
  // 3.
  applyCryptStyle(plan, wallThickness, size);
  // 4.
  sizeRoomPlan(plan, size.x, size.z, size.y, heightOffset);
  float height = plan.box.max.y - plan.box.min.y;
  const float wallTop = plan.trims[kTrimWallTop - 1].sizes[0];
  if (wallTop > 0.001f) {
    // The top storey's base plus the wall-top trim may rise above the box: two storeys of 4 m with
    // a trim of 4.5 give 8.5 over a box of 8.
    height = std::max(height, static_cast<float>(plan.storeys - 1) * size.y + wallTop);
  }
  // The box, the outer box and ceilingSpanAngle all take the raised height, so they are set only
  // after it is settled.
  plan.box.max.y = plan.box.min.y + height;
  plan.outerBox.max.y = plan.box.max.y + 0.5f;
  plan.ceilingSpanAngle = height;
  applyTerrainQuality(plan);
  WallSegmentList walls{16};
  WallOpeningList openings{16};
  std::vector<int32_t> portalIds;
  buildRoomOutline(nullptr, plan, cellSize, walls);
  float stairTrend = heightOffset;
  completeRoomPlan(nullptr, plan, stairTrend, room);
  // 5.
  assembleRoomOpenings(room, exits, entries, portalIds, openings, walls, cultureRecord, locale, stairTrend);
  // 6.
  applySiteLook(plan, siteKind);
  // 7.
  finishRoom(room, portalIds, openings, walls, true);
  // The furnishing that follows reads the plan's box and the room's wall segments, so both have to
  // be final here.
  placeClutter(room);
  // 8.
  furnishRoom(room, record, cellSize);
  // 9.
  outRoomId = room.id();
}

// The record's marks decide stairs, reward, cabinet and monsters; the remaining operations run for
// all rooms. Marks may coincide, and the room then gets the units of each.
void CryptGenerator::furnishRoom(Room& room, const RegionRecord& record, float cellSize) {
  CryptFurnishing f{room, siteKind};
  if (record.isEntry) f.stairsUp(cellSize);
  if (record.isExit) {
    // With 4 levels, levels 0 to 2 get stairs down and level 3 the reward. This is also what keeps
    // the player from going below the last level.
    if (currentLevel < levelCount - 1) {
      f.stairsDown();
    } else {
      placeTreasure(room, rewardType != -1 ? rewardType : kCryptRewardCategory);
    }
  }
  if (record.isMerchant) placeTreasure(room, kTradeCabinet);
  f.coffinsOrBarrels();
  // trap always runs and takes its draws; a shrine or pool is tried only when it placed nothing.
  if (!f.trap()) f.shrineOrPool();
  f.vases();
  f.chests();
  f.torches();
  // The player arrives in the entry room, so no monsters are placed there.
  if (!record.isEntry) f.monsters();
  f.critters();
}

void CryptGenerator::goDown(int32_t& outRoomId) {
  // 1.
  ++currentLevel;
  // 2.
  if (currentLevel >= 0 && static_cast<size_t>(currentLevel) < levelEntries.size()) {
    outRoomId = levelEntries[static_cast<size_t>(currentLevel)].entryRoomId;
    enterLevelMessage();
    movePlayerToCentre(outRoomId);
    return;
  }
  // 3.
  if (hasLoadingPicture(siteKind)) showLoading(true);
  // Read before the player is moved, or the way back up would point into the new level.
  const PlayerPlace from = playerPlace();
  int32_t entry = -1;
  layOutCryptLevel(entry, cultureIndex);
  // Lands at index currentLevel, since the size equalled it until now. Later visits leave the
  // entry as it is, so the return place stays that of the first descent.
  levelEntries.push_back(LevelEntry{from.roomId, from.position, entry});
  enterLevelMessage();
  movePlayerToCentre(entry);
  showLoading(false);
  outRoomId = entry;
}

void CryptGenerator::goUp(int32_t& outRoomId) {
  // Stays -1 on the paths that do not move the player within the crypt, including a requested
  // locale switch.
  outRoomId = -1;
  // 1.
  if (currentLevel <= 0) {
    const DungeonInstance* back = returnInstance != -1 ? dungeonAt(returnInstance) : nullptr;
    // The way back is the locale the instance entered: its description is gone by now.
    const LocaleRecord* locale =
        back && back->localeIndex >= 0
            ? core::ptrArrayAt(gDungeonRegistry().locales, static_cast<uint32_t>(back->localeIndex))
            : nullptr;
    // The way out is blocked when no locale is found or when it is wizardkeep, compared without
    // regard to case.
    if (locale && core::compareNoCase(locale->name.c_str(), u"wizardkeep") != 0) {
      worldSeams().requestLocaleSwitch(locale->name.c_str());
    } else {
      worldSeams().addMessage(u"This route is blocked.  Your exit lies deeper");
    }
    return;
  }
  // 2.
  if (static_cast<size_t>(currentLevel) >= levelEntries.size()) return;
  // The entry of the level being left holds the place above it: entry 2 leads back to a room on
  // level 1. It is therefore read before currentLevel drops, while the message needs the lowered
  // value.
  const LevelEntry entry = levelEntries[static_cast<size_t>(currentLevel)];
  --currentLevel;
  enterLevelMessage();
  worldSeams().movePlayerToRoomPoint(entry.returnRoomId, entry.returnPosition);
  outRoomId = entry.returnRoomId;
}

namespace {
LevelGenerator* makeCryptGenerator() { return new CryptGenerator; }
}  // namespace

// Hands over the function, not a generator; one is created each time the maker is called.
void registerCryptGenerator() { registerLevelGeneratorMaker(LevelGeneratorKind::kCrypt, makeCryptGenerator); }

}  // namespace world
