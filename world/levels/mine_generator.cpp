/*
 * Builds a mine level in one pass: a random grid is carved into regions, the regions are linked,
 * and each becomes a room. buildRoom picks the grid size and site, layOutMineLevel carves,
 * buildMineRegions links the records, and buildMineRoom is the callback that turns one record into
 * a finished room. siteKind has to be set before any room is built, because the textures and
 * ambience are chosen from it. Sizes and carving parameters are drawn on the terrain channel, so
 * adding, dropping or reordering a draw changes the level that a given channel state yields.
 */
#include "world/levels/mine_generator.h"

#include <algorithm>

#include "audio/sound_set_registry.h"
#include "core/random_channels.h"
#include "world/instances/dungeon_instance.h"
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

namespace world {

namespace {

constexpr uint32_t kMineNameSize = 256;
constexpr uint32_t kAreaTypeStronghold = 0x400000;

int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }

bool isMineKind(int32_t kind) { return kind == 1 || kind == 8 || kind == 15; }

// Must run after the culture and locale parameters, so that the values assigned here are the ones
// that stand. Trim ids count from 1 while the array counts from 0, hence t - 1.
void applyMineStyle(RoomPlan& plan, float wallThickness, const core::Vector3& size) {
  for (uint32_t t : {kTrimArchVertical, kTrimArchHorizontal, kTrimArchThreshold}) {
    plan.trims[t - 1].sizes[0] = 0.0f;
    plan.trims[t - 1].sizes[1] = 0.0f;
  }
  plan.floorTess = 4;
  plan.panelHeightTess = 3;
  plan.panelWidthTess = 4;
  // Zero and positive thicknesses are kept, and a negative one such as -1 means unset and becomes
  // 0.5. The tiny negative bound lets a zero with rounding error still count as zero.
  plan.wallThickness = wallThickness > -1.1920929e-7f ? wallThickness : 0.5f;
  plan.wallCoarseness = 0.2f;
  plan.floorCoarseness = 0.2f;
  plan.ceilingStyle = 0x100000;
  plan.columnRadius = 0.2f;
  plan.columnCoarseness = 0.5f;
  plan.columnLayout = 0x2000;
  plan.columnStyle = 4;
  plan.columnCapitalStyle = 2;
  plan.columnBaseStyle = 2;
  plan.size = size;
}

// All six slots are released before anything new is acquired, whatever the kind. A kind other than
// 1, 8 or 15 stops there: it gets no new textures and keeps the music set the plan already had.
void applySiteLook(RoomPlan& plan, int32_t kind) {
  WorldSeams& seams = worldSeams();
  TextureHandle* slots[6] = {&plan.wallTexture,
                             &plan.floorTexture,
                             &plan.ornamentTexture,
                             &plan.trims[kTrimArchVertical - 1].texture,
                             &plan.trims[kTrimArchHorizontal - 1].texture,
                             &plan.trims[kTrimArchThreshold - 1].texture};
  if (isMineKind(kind)) plan.musicSet = audio::findOrAddSoundSet(kind == 1 ? u"caveambient" : u"howlingwindambient");
  for (TextureHandle* slot : slots) seams.releaseTexture(*slot);
  if (!isMineKind(kind)) return;
  // Index into the texture tables below: kind 1 gives 0, kind 8 gives 1 and kind 15 gives 2. A new
  // mine kind needs an entry in both tables as well as in isMineKind.
  const int k = kind == 1 ? 0 : kind == 8 ? 1 : 2;
  static constexpr const char16_t* kWall[3] = {u"Minewall.tex", u"Minewallsnow.tex", u"Minewallsand.tex"};
  static constexpr const char16_t* kFloor[3] = {u"Minefloor.tex", u"Minefloorsnow.tex", u"Minefloorsand.tex"};
  plan.wallTexture = seams.acquireTexture(kWall[k], 1, 0);
  plan.floorTexture = seams.acquireTexture(kFloor[k], 1, 0);
  plan.ornamentTexture = seams.acquireTexture(kWall[k], 1, 0);
  // Slots 3 to 5 are the three arch trims, which share one wood texture on every site. The loop
  // depends on the order of the slots array.
  for (int i = 3; i < 6; ++i) *slots[i] = seams.acquireTexture(u"woodVerticalOld_terrain.tex", 1, 0);
}

}  // namespace

RegionGraphRules mineRegionRules() {
  RegionGraphRules rules;
  rules.allSides = true;
  rules.thinLinks = false;
  rules.roomHeight = kMineRoomHeight;
  rules.doorWidth = kMineDoorWidth;
  rules.doorHeight = kMineDoorHeight;
  rules.doorBase = -1.0f;
  rules.doorKind = 1;
  rules.doorTrim = -1.0f;
  return rules;
}

MineGenerator::~MineGenerator() { grid.freeLayoutGrid(); }

// The base styling runs first so that these values override it. The 3 m arch height equals the
// room height, so with a sill of 0 the opening runs from floor to ceiling, and its 6 m width is
// one grid cell.
void MineGenerator::applyPortalStyles(WallOpening& opening) {
  LevelGenerator::applyPortalStyles(opening);
  opening.archWidth = kMineDoorWidth;
  opening.archHeight = kMineDoorHeight;
  opening.sill = 0.0f;
}

void MineGenerator::displayName(char16_t* buffer, uint32_t capacity) { copyAreaName(areaName, buffer, capacity); }

void MineGenerator::buildRoom(int32_t& outRoomId, Room* fromRoom, Portal*, int32_t culture, int32_t returnTo) {
  // Stored before the early return below, so even a call that builds nothing updates it; -1 keeps
  // the earlier value.
  if (returnTo != -1) returnInstance = returnTo;
  // Every chamber exists once the level is laid out.
  if (fromRoom) {
    outRoomId = -1;
    return;
  }
  // 1.
  levelCount = drawInt(3, 5);
  // Sizes are in cells of 6 m, so a side of 60 cells spans 360 m.
  gridWidth = drawInt(30, 60);
  gridHeight = drawInt(30, 60);
  // 2.
  WorldSeams::WorldMapSite site;
  if (worldSeams().chosenWorldMapSite(site)) {
    // Keeps at most 255 characters, which leaves room for a terminator in a buffer of
    // kMineNameSize.
    areaName = site.title.substr(0, kMineNameSize - 1);
    siteKind = site.siteKind;
  } else {
    // With no site chosen on the world map, the level gets a test name and the desert look.
    areaName = u"MINE TEST";
    siteKind = 15;
  }
  cultureIndex = culture;
  layOutMineLevel(outRoomId, culture);
}

void MineGenerator::layOutMineLevel(int32_t& outRoomId, int32_t culture) {
  outRoomId = -1;
  // 3.
  const int32_t randomness = drawInt(10, 30);
  const int32_t sparseness = drawInt(15, 20);
  const int32_t loops = drawInt(80, 100);
  // A width or height still at its default of 0 becomes 1, so the grid has at least one cell.
  const auto w = static_cast<uint32_t>(std::max(gridWidth, 1));
  const auto h = static_cast<uint32_t>(std::max(gridHeight, 1));
  // The last argument is one per 72 cells in integer arithmetic: 30 x 30 gives 900 / 2 / 36 = 12,
  // and 60 x 60 gives 50.
  grid.initLayoutGrid(0, w, h, static_cast<uint32_t>(randomness), static_cast<uint32_t>(sparseness),
                      static_cast<uint32_t>(loops), (w * h / 2) / 36);
  grid.carveLayout();
  // The view reads the grid through this generator on demand, so it must not outlive it. A
  // position without a cell reads as region 0.
  const RegionGridView view{static_cast<int32_t>(w), static_cast<int32_t>(h), [this](int32_t x, int32_t y) {
                              const LayoutCell* c = grid.cellAt(x, y);
                              return c ? c->regionId : 0;
                            }};
  buildMineRegions(outRoomId, view, culture);
}

void MineGenerator::buildMineRegions(int32_t& outRoomId, const RegionGridView& view, int32_t culture) {
  outRoomId = -1;
  // 4. to 6.
  RegionRecordList records = scanRegionRecords(view, kMineRoomType);
  const RegionGraphRules rules = mineRegionRules();
  linkRegions(view, records, rules);
  // 7.
  if (!records.empty()) {
    // buildRegionRoom gets this callback to make the room of a record. It returns -1 when
    // buildMineRoom has no current instance to build in; the last float is ignored.
    RegionRoomBuilder builder = [this](RegionRecord& record, EntryPairList& entries, PortalSpecList& exits,
                                       int32_t cultureIdx, float cellSize, const core::Vector3& size, float thickness,
                                       float) {
      int32_t id = -1;
      buildMineRoom(id, record.roomType, entries, cultureIdx, cellSize, size, exits, thickness);
      return id;
    };
    buildRegionRoom(outRoomId, nullptr, nullptr, culture, records[0], kMineCellSize, records, rules, builder);
  }
  // Moved only after building, because buildRegionRoom works on the list by reference; records is
  // not to be used past this point.
  lastRecords = std::move(records);
}

void MineGenerator::buildMineRoom(int32_t& outRoomId, int32_t roomType, EntryPairList& entries, int32_t culture,
                                  float cellSize, const core::Vector3& size, PortalSpecList& exits,
                                  float wallThickness) {
  outRoomId = -1;
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  // 1.
  Room& room = *instance->createRoom();
  RoomPlan& plan = room.plan;
  plan.roomType = roomType;
  plan.roomFlags = kAreaTypeStronghold;
  // Taken before the outline and openings are made; moving it past a terrain draw would store a
  // different state.
  plan.terrainState = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
  // 2.
  const CultureRecord* cultureRecord = cultureAt(culture);
  const LocaleDescription* locale = currentLocaleDescription();
  if (cultureRecord) applyCultureParams(*cultureRecord, plan);
  if (locale) applyCultureParams(*locale, plan);
  applyCultureParams(*this, plan);
  // 3.
  applyMineStyle(plan, wallThickness, size);
  // 4.
  sizeRoomPlan(plan, size.x, size.z, kMineRoomHeight, 0.0f);
  // The height is fixed again from the box's own floor, and the outer box then takes its top from
  // the result, 0.5 m higher, so these two lines must stay in this order.
  plan.box.max.y = plan.box.min.y + kMineRoomHeight;
  plan.outerBox.max.y = plan.box.max.y + 0.5f;
  plan.ceilingSpanAngle = kMineRoomHeight;
  // Follows applyMineStyle because it cuts down the panel counts, columns and trims set there.
  applyTerrainQuality(plan);
  WallSegmentList walls{16};
  WallOpeningList openings{16};
  std::vector<int32_t> portalIds;
  buildRoomOutline(nullptr, plan, cellSize, walls);
  float stairTrend = 0.0f;
  completeRoomPlan(nullptr, plan, stairTrend, room);
  // Turns the exits and entries into portal ids and openings, which finishRoom needs together with
  // the walls.
  assembleRoomOpenings(room, exits, entries, portalIds, openings, walls, cultureRecord, locale, stairTrend);
  // 5.
  applySiteLook(plan, siteKind);
  // 6.
  finishRoom(room, portalIds, openings, walls, false);
  placeClutter(room);
  // 7.
  outRoomId = room.id();
}

namespace {
// Each call allocates a new generator that nothing here deletes, so ownership passes to the
// caller.
LevelGenerator* makeMineGenerator() { return new MineGenerator; }
}  // namespace

void registerMineGenerator() { registerLevelGeneratorMaker(LevelGeneratorKind::kMine, makeMineGenerator); }

}  // namespace world
