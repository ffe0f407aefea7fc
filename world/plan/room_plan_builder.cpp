/*
 * Turns a room definition into a finished plan with walls and openings, and ties a new room to the
 * portal it is entered by. buildRoomPlan drives the work: it claims a side of the entry portal,
 * completes and sizes the plan, lays the outline, places the entry and then adds exits and panels.
 * Openings are addressed by wall index and panel slot, so the outline has to stand before the
 * first of them. Exits share an ExitContext, which carries the lists being filled and the entry's
 * place. alignRoomToPortal is a separate step that needs the boxes of both portal sides.
 */
#include "world/plan/room_plan_builder.h"

#include <algorithm>
#include <cmath>

#include "core/error_report.h"
#include "core/random_channels.h"
#include "core/vector_math.h"
#include "world/instances/dungeon_instance.h"
#include "world/plan/floor_height_field.h"
#include "world/plan/opening_params.h"
#include "world/plan/plan_params.h"
#include "world/portals/plan_portals.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/zones/dungeon_file.h"
#include "world/zones/room_definition.h"

namespace world {

namespace {

using core::Vector3;

inline constexpr float kPi = 3.14159265358979f;

// Ceiling style flags.
inline constexpr uint32_t kCeilingWithoutColumns = 0x1 | 0xC2 | 0x1AC600;
inline constexpr uint32_t kCeilingCrossOgive = 0x800;
inline constexpr uint32_t kCeilingMultiBarrel = 0x100;
inline constexpr uint32_t kCeilingMultiOgiveOrGable = 0x11000;
inline constexpr uint32_t kCeilingStairs = 0x40000;
inline constexpr uint32_t kCeilingPartBarrel = 0x200;
inline constexpr uint32_t kColumnPartNone = 2;
inline constexpr uint32_t kColumnsAll = 0x1000;
inline constexpr uint32_t kColumnsCorners = 0x400;
inline constexpr uint32_t kFloorTiled = 2;
inline constexpr uint32_t kFloorStairs = 8;
inline constexpr uint32_t kFloorHeightMap = 16;

// Statement codes the builder looks up itself.
inline constexpr uint32_t kStairTrendCode = 8;
inline constexpr uint32_t kPanelWidthCode = 19;
inline constexpr uint32_t kPanelHeightCode = 20;
inline constexpr uint32_t kPositionCode = 56;

// Direction codes of openings.
inline constexpr int32_t kDirOutgoing = -5;
inline constexpr int32_t kDirDown = -6;
inline constexpr int32_t kDirUp = -7;
inline constexpr int32_t kDirNone = -8;

Vector3 normalised(const Vector3& v) {
  const float length = std::sqrt(core::dotVectors(v, v));
  if (length <= 0.0f) return v;
  return {v.x / length, v.y / length, v.z / length};
}
Vector3 negated(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
Vector3 centreOf(const BoundingBox& box) {
  return {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
}

float roomParamFloat(const DungeonDefinition& zone, const RoomPlan& plan, uint32_t code, float fallback) {
  ParamValue* value = findRoomOrCultureParam(zone, plan.roomDefinitionIndex, code);
  return value ? value->paramFloat() : fallback;
}

void setGround(RoomPlan& plan, uint32_t grass, uint32_t second, uint32_t third) {
  plan.grassLevel = grass;
  plan.groundLevel2 = second;
  plan.groundLevel3 = third;
}

// Ceiling bits are tested in order and the first match decides, so a style with both the cross
// ogive and multi barrel bits gets corner columns. Capital and base styles are replaced only when
// their none bit is set; another chosen style stays.
void completeColumns(RoomPlan& plan) {
  const uint32_t ceiling = plan.ceilingStyle;
  if (ceiling & kCeilingWithoutColumns) return;
  if (ceiling & kCeilingCrossOgive) {
    plan.columnLayout = kColumnsCorners;
    if (plan.columnCapitalStyle & kColumnPartNone) plan.columnCapitalStyle = 16;
    if (plan.columnBaseStyle & kColumnPartNone) plan.columnBaseStyle = 16;
  } else if (ceiling & kCeilingMultiBarrel) {
    plan.columnLayout = kColumnsAll;
    if (plan.columnCapitalStyle & kColumnPartNone) plan.columnCapitalStyle = 4;
    if (plan.columnBaseStyle & kColumnPartNone) plan.columnBaseStyle = 4;
  } else if (ceiling & kCeilingMultiOgiveOrGable) {
    plan.columnLayout = kColumnsAll;
    if (plan.columnCapitalStyle & kColumnPartNone) plan.columnCapitalStyle = 16;
    if (plan.columnBaseStyle & kColumnPartNone) plan.columnBaseStyle = 8;
  } else if (ceiling & kCeilingStairs) {
    plan.columnLayout = 1;
  }
}

// The outline points of the plan's shape at the floor of its box.
std::vector<Vector3> outlinePoints(const RoomPlan& plan) {
  const BoundingBox& box = plan.box;
  const float y = box.min.y;
  // Both branches go round the same way seen from above. buildRoomOutline depends on it, since its
  // cross products point inward only for this order.
  if (plan.shape == 1) {
    return {{box.min.x, y, box.min.z}, {box.min.x, y, box.max.z}, {box.max.x, y, box.max.z}, {box.max.x, y, box.min.z}};
  }
  int32_t n = 0;
  switch (plan.shape) {
    case 32: n = 5; break;
    case 2: n = 6; break;
    case 16: n = 7; break;
    case 4: n = 8; break;
    case 8: n = 32; break;
    default: return {};
  }
  const float hx = (box.max.x - box.min.x) * 0.5f;
  const float hz = (box.max.z - box.min.z) * 0.5f;
  const float step = 2.0f * kPi / static_cast<float>(n);
  std::vector<Vector3> points;
  // With a box starting at the origin, the first point is the middle of the +z side and the next
  // ones move towards +x. Shape 32 steps by 72 degrees.
  float a = 0.0f;
  for (int32_t i = 0; i < n; ++i, a += step) {
    const float x = std::clamp(hx + hx * std::sin(a), box.min.x, box.max.x);
    const float z = std::clamp(hz + hz * std::cos(a), box.min.z, box.max.z);
    points.push_back({x, y, z});
  }
  return points;
}

void recordSlot(SlotRecordList& used, const WallOpening& opening) {
  appendSlotRecord(used, SlotRecord{opening.wallIndex, opening.slotIndex, opening.storey});
}

// A definition that gives no position would put its opening at a negative
// slot and storey: it takes the wall's middle instead, and says so.
void placeWithoutPosition(const StyleBlock& definition, const CultureRecord* culture, WallOpening& opening,
                          const char16_t* kind, int32_t number) {
  // This has to run after the parameters are applied, because it overwrites what they left. A
  // position in the culture's door block also counts.
  if (definition.findStyleParam(kPositionCode)) return;
  if (culture && &definition != &culture->doors && culture->doors.findStyleParam(kPositionCode)) return;
  opening.slotFraction = 0.5f;
  opening.storeyValue = 0.0f;
  opening.depthValue = 0.0f;
  core::showErrorBox(u"%s %ld has no position", kind, number);
}

bool slotOnWall(const WallSegment& wall, int32_t slot) { return slot >= 0 && slot < wall.panelCount; }

// The opening's slot and storey on its wall from its fraction and storey
// value.
void placeOnWall(WallOpening& opening, const WallSegment& wall) {
  // Both conversions cut off the fraction: five panels at 0.5 give 2.5 and so slot 2. A fraction
  // of 1.0 gives slot 5, one past the end, so callers test the result with slotOnWall.
  opening.slotIndex = static_cast<int32_t>(static_cast<float>(wall.panelCount) * opening.slotFraction);
  opening.storey = static_cast<int32_t>(opening.storeyValue);
}

// State shared by the exits of one buildRoomPlan call. It refers to that call's arguments and
// locals, so it must not outlive it. entryWall and entrySlot are copies, so it has to be built
// after the entry is placed.
struct ExitContext {
  const RoomDefinition& definition;
  RoomPlan& plan;
  Portal* entry;
  std::vector<int32_t>& portalIds;
  Room& room;
  WallOpeningList& exitOpenings;
  WallSegmentList& walls;
  SlotRecordList& used;
  const WallSegment* sourceWall;
  int32_t entryWall;
  int32_t entrySlot;
  float stairTrend;
  bool outgoingMade = false;
};

// The storey is not compared, so an exit directly above the entry is dropped too. Without an entry
// portal the stored wall and slot mean nothing, hence the test of c.entry first.
bool onEntry(const ExitContext& c, const WallOpening& o) {
  return c.entry && o.wallIndex == c.entryWall && o.slotIndex == c.entrySlot;
}

bool loseChance(const WallOpening& o) { return core::gRandomChannels().randomUniform(core::kRandomTerrain) > o.chance; }

// Appends the exit and makes its portal, with its companions.
void makeExit(ExitContext& c, WallOpening& o, float lift, float depth, const WallSegment& wall) {
  // The opening goes into the list before addPlanPortal receives that list, and the portal comes
  // before its companions because they need its id.
  appendWallOpening(c.exitOpenings, o);
  recordSlot(c.used, o);
  const int32_t portalId = addPlanPortal(c.exitOpenings, nullptr, c.portalIds, o.wallIndex, c.room, o.slotIndex,
                                         o.slotFraction, o.storey, lift, -1, depth, false, wall);
  if (o.companionCount > 0) addCompanionPortals(portalId, o, c.portalIds, c.room, c.exitOpenings, c.used, wall);
}

void buildExit(ExitContext& c, WallOpening& o) {
  const bool stairs = c.plan.roomType == kRoomTypeStairs;
  const int32_t direction = o.direction;
  if (direction == kDirNone) return;
  if (direction == kDirOutgoing) {
    // An outgoing exit continues the way the room was entered, so it needs a known source wall.
    // The flag is set before the later checks, so an attempt that finds no slot still counts as
    // the one allowed.
    if (!c.entry || c.outgoingMade || !c.sourceWall) return;
    c.outgoingMade = true;
    o.physicalDoor = 0;
    // The source wall's inward normal points back the way one came, so this finds the wall across
    // from the entry: with -x there, the entry wall faces +x and this one -x.
    o.wallIndex = findFacingWall(c.walls, c.sourceWall->inwardNormal);
    if (o.wallIndex < 0) return;
    const WallSegment& wall = c.walls.items[o.wallIndex];
    if (o.companionCount > 0) o.slotFraction = 0.5f;
    placeOnWall(o, wall);
    c.plan.storeys = std::max(c.plan.storeys, o.storey + 1);
    // placeOnWall reads storeyValue as a storey number; from here on it is a height, so the order
    // matters. Storey 1 with panels 3 high and a sill of 0.5 gives 3.5.
    o.storeyValue = static_cast<float>(o.storey) * wall.panelHeight + o.sill;
    if (onEntry(c, o) || !slotOnWall(wall, o.slotIndex)) return;
    // A positive trend is taken up here and a negative one at the entry: 8 gives 8 here and 0
    // there, -8 gives 0 here and 8 there.
    o.floorOffset = c.stairTrend > 0.0f ? c.stairTrend : 0.0f;
    makeExit(c, o, o.storeyValue, 0.0f, wall);
    return;
  }
  // A stair room gets no exit but the outgoing one above.
  if (stairs) return;
  if (direction == kDirUp || direction == kDirDown) {
    o.physicalDoor = 0;
    o.companionCount = 0;
    if (loseChance(o) || onEntry(c, o)) return;
    if (direction == kDirDown && !(c.plan.floorStyle & kFloorTiled)) c.plan.floorStyle = kFloorTiled;
    // Such an exit lies in no wall.
    WallSegment none;
    initWallSegment(none);
    makeExit(c, o, o.storeyValue, 0.0f, none);
    return;
  }
  o.physicalDoor = 0;
  if (o.internal || c.plan.buildOutside) o.companionCount = 0;
  if (loseChance(o)) return;
  // Centring leaves room for companions on both sides: on five panels the main opening takes slot
  // 2 and two companions take slots 1 and 3.
  if (o.companionCount > 0) o.slotFraction = 0.5f;
  o.wallIndex = wallFacingDirection(c.walls, direction);
  if (o.wallIndex < 0) return;
  const WallSegment& wall = c.walls.items[o.wallIndex];
  placeOnWall(o, wall);
  if (onEntry(c, o) || !slotOnWall(wall, o.slotIndex)) return;
  makeExit(c, o, o.storeyValue, o.depthValue, wall);
}

}  // namespace

// The order affects the result: completeColumns may change the layout that the column style check
// reads, and the least height is applied before the height-map depth is added. Without a zone
// stairTrend keeps the caller's value, so the caller has to initialise it.
void completeRoomPlan(const DungeonDefinition* zone, RoomPlan& plan, float& stairTrend, Room& room) {
  // 1.
  if (plan.roomType == kRoomTypeStairs) {
    if (zone) stairTrend = roomParamFloat(*zone, plan, kStairTrendCode, 8.0f);
    if (!(plan.floorStyle & kFloorStairs)) plan.floorStyle = kFloorStairs;
  }
  // 2., 3.
  completeColumns(plan);
  // Layout bit 1 is what completeColumns sets for a stairs ceiling, and such a plan keeps its
  // column style. Otherwise a style with bit 1 becomes 4, which columnSettings turns into shape 0.
  if (!(plan.columnLayout & 1) && (plan.columnStyle & 1)) plan.columnStyle = 4;
  // 4.
  plan.springAngle = (plan.ceilingStyle & kCeilingPartBarrel) ? kPi / 6.0f : kPi / 2.0f;
  // 5.
  plan.size.x = std::max(plan.size.x, 1.5f);
  plan.size.z = std::max(plan.size.z, 1.5f);
  if (plan.size.y < 2.0f && !(plan.ceilingStyle & 1)) plan.size.y = 2.0f;
  // 6.
  if (plan.roomType == -1) plan.roomType = 1;
  // 7.
  switch (plan.roomType) {
    case 22:
    case 23: setGround(plan, 2, 0, 0); break;
    case 24: setGround(plan, 1, 1, 0); break;
    case 25: setGround(plan, 4, 0, 0); break;
    case 26: setGround(plan, 4, 2, 1); break;
    case 27: setGround(plan, 4, 2, 4); break;
    default: setGround(plan, 0, 0, 0); break;
  }
  // 8.
  if (plan.floorStyle & kFloorHeightMap) {
    prepareFloorHeightField(plan, room);
    // A lowest floor point of -0.5 turns a height of 3 into 3.5.
    plan.size.y += std::fabs(plan.floorHeightMin);
  }
  // 9.
  if (plan.buildOutside || (plan.roomType >= 7 && plan.roomType <= 18)) plan.wallThickness = 0.0f;
}

void buildRoomOutline(const DungeonDefinition* zone, const RoomPlan& plan, float panelWidth, WallSegmentList& walls) {
  const std::vector<Vector3> points = outlinePoints(plan);
  const float height = plan.box.max.y - plan.box.min.y;
  const float panelHeight = zone ? roomParamFloat(*zone, plan, kPanelHeightCode, 3.0f) : height;
  for (size_t i = 0; i < points.size(); ++i) {
    WallSegment w;
    initWallSegment(w);
    w.index = static_cast<int32_t>(walls.count);
    w.start = points[i];
    w.end = points[(i + 1) % points.size()];
    w.edge = {w.end.x - w.start.x, w.end.y - w.start.y, w.end.z - w.start.z};
    // Crossing the edge raised by the wall height with the edge itself gives the normal into the
    // room. For the rectangle's first wall, which runs along +z at the least x, that is +x; the
    // outward normal below comes out as -x.
    w.inwardNormal = normalised(core::crossVectors({w.edge.x, w.edge.y + height, w.edge.z}, w.edge));
    const float length = std::sqrt(w.edge.x * w.edge.x + w.edge.z * w.edge.z);
    w.direction = length > 0.0f ? normalised({w.edge.x / length, w.edge.y / length, w.edge.z / length}) : w.edge;
    w.outwardNormal = normalised(core::crossVectors(w.direction, {0.0f, 1.0f, 0.0f}));
    w.plane[0] = w.inwardNormal.x;
    w.plane[1] = w.inwardNormal.y;
    w.plane[2] = w.inwardNormal.z;
    w.plane[3] = -core::dotVectors(w.inwardNormal, w.start);
    w.panelWidth = panelWidth;
    // The small addition keeps rounding from losing a panel: a length of 7.9999 with panels 2 wide
    // gives 4, not 3. A remainder gets no panel, so a length of 9 also gives 4.
    w.panelCount = panelWidth > 0.0f ? static_cast<int32_t>((length + 0.001f) / panelWidth) : 0;
    w.panelHeight = panelHeight;
    w.height = height;
    w.thickness = plan.wallThickness;
    appendWallSegment(walls, w);
  }
}

int32_t findFacingWall(const WallSegmentList& walls, const core::Vector3& vector) {
  int32_t best = -1;
  float bestDot = 0.0f;
  for (uint32_t k = 0; k < walls.count; ++k) {
    const float d = core::dotVectors(walls.items[k].inwardNormal, vector);
    // The best < 0 test admits the first wall even when its dot product is negative, so a list
    // with walls gives a valid index.
    if (best < 0 || d > bestDot) {
      best = static_cast<int32_t>(k);
      bestDot = d;
    }
  }
  return best;
}

int32_t wallFacingDirection(const WallSegmentList& walls, int32_t direction) {
  // For a rectangle's walls in a list that began empty, -4 gives index 0 at the least x, -2 index
  // 2 at the greatest x, -1 index 3 at the least z, and other codes index 1 at the greatest z.
  switch (direction) {
    case -4: return findFacingWall(walls, {1.0f, 0.0f, 0.0f});
    case -2: return findFacingWall(walls, {-1.0f, 0.0f, 0.0f});
    case -1: return findFacingWall(walls, {0.0f, 0.0f, 1.0f});
    default: return findFacingWall(walls, {0.0f, 0.0f, -1.0f});
  }
}

bool buildRoomPlan(const RoomDefinition& definition, RoomPlan& plan, Portal* entry, std::vector<int32_t>& portalIds,
                   Room& room, Room* sourceRoom, WallOpeningList& exitOpenings, DungeonDefinition& zone,
                   WallSegmentList& walls, int32_t& entryWall, int32_t& entrySlot) {
  // 1.
  const CultureRecord* culture = currentCulture(zone);
  const PortalSide* sourceSide = nullptr;
  if (entry) {
    if (!claimFreePortalSide(entry, room.id())) return false;
    sourceSide = sourceRoom ? nearPortalSide(entry, sourceRoom->id()) : nullptr;
  }
  const WallSegment* sourceWall = nullptr;
  // A source side implies a source room, so the dereference holds. If the stored index does not
  // fit the list, sourceWall stays null and the entry is refused further down.
  if (sourceSide && sourceSide->wallIndex >= 0 &&
      static_cast<uint32_t>(sourceSide->wallIndex) < sourceRoom->wallSegments.count) {
    sourceWall = &sourceRoom->wallSegments.items[sourceSide->wallIndex];
  }
  // 2.
  plan.roomType = definition.roomType;
  plan.roomFlags = static_cast<uint32_t>(definition.tag);
  applyCultureParams(definition, plan);
  // 3.
  const float panelWidth = roomParamFloat(zone, plan, kPanelWidthCode, 2.0f);
  // Width and depth arrive counted in panels and become lengths here, before completeRoomPlan
  // compares them with its least sizes: 4 panels of 2.0 make 8. The height is not scaled.
  plan.size.x *= panelWidth;
  plan.size.z *= panelWidth;
  // 4., 5., 6.
  float stairTrend = 0.0f;
  completeRoomPlan(&zone, plan, stairTrend, room);
  sizeRoomPlan(plan, plan.size.x, plan.size.z, plan.size.y, stairTrend);
  buildRoomOutline(&zone, plan, panelWidth, walls);

  SlotRecordList used{16};
  // 7., 8.
  if (entry) {
    // An entry needs a wall of the source room to face and one here to lie in.
    if (!sourceWall) return false;
    // The two rooms meet back to back, so the entry wall's inward normal has to match the source
    // wall's outward one.
    entryWall = findFacingWall(walls, sourceWall->outwardNormal);
    if (entryWall < 0) return false;
    const WallSegment& wall = walls.items[entryWall];
    // The lowest bit wins: on five panels bit 1 gives slot 2, bit 2 slot 4 and bit 4 slot 0. With
    // none set, entrySlot keeps the caller's value, which then has to be a usable slot.
    if (plan.entryAlignment & 1) {
      entrySlot = static_cast<int32_t>(static_cast<float>(wall.panelCount) * 0.5f);
    } else if (plan.entryAlignment & 2) {
      entrySlot = wall.panelCount - 1;
    } else if (plan.entryAlignment & 4) {
      entrySlot = 0;
    }
    WallOpening o;
    initWallOpening(o);
    o.wallIndex = entryWall;
    o.slotIndex = entrySlot;
    o.storey = 0;
    o.companionCount = 0;
    o.archWidth = plan.archWidth;
    o.archHeight = plan.archHeight;
    o.physicalDoor = plan.entryDoor;
    // sourceSide cannot be null here, as sourceWall was found through it.
    o.sill = sourceSide->sill;
    o.doorId = -1;
    o.isEntry = 1;
    if (stairTrend < 0.0f) {
      o.floorOffset = -stairTrend;
    } else if (stairTrend > 0.0f) {
      o.floorOffset = 0.0f;
    } else if (plan.roomHeightOffset != 0.0f) {
      o.floorOffset = -plan.roomHeightOffset;
    }
    // The entry is appended without addPlanPortal, because its portal already exists.
    appendWallOpening(exitOpenings, o);
    recordSlot(used, o);
  }

  // 9.
  ExitContext context{definition, plan, entry,      portalIds, room,      exitOpenings,
                      walls,      used, sourceWall, entryWall, entrySlot, stairTrend};
  for (uint32_t k = 0; k < definition.portalDefinitions.count; ++k) {
    const StyleBlock& portalDefinition = *definition.portalDefinitions.items[k];
    WallOpening o;
    // Values are layered from general to particular: the plan's, the culture's doors, then the
    // definition's own, which has the last word.
    resetWallOpeningFromPlan(o, plan);
    if (culture) applyOpeningParams(culture->doors, o);
    applyOpeningParams(portalDefinition, o);
    o.doorId = portalDefinition.tag;
    // Ways up and down lie in no wall and need no position.
    if (o.direction != kDirUp && o.direction != kDirDown && o.direction != kDirNone) {
      placeWithoutPosition(portalDefinition, culture, o, u"portal", portalDefinition.tag);
    }
    buildExit(context, o);
  }

  // 10. The portal keeps no record of the zone or the definition: the new
  // room's plan holds both.

  // 11.
  for (uint32_t k = 0; k < definition.panelDefinitions.count; ++k) {
    // Panels take nothing from the culture's doors, draw no chance and get no portal.
    const StyleBlock& panelDefinition = *definition.panelDefinitions.items[k];
    WallOpening o;
    resetWallOpeningFromPlan(o, plan);
    applyOpeningParams(panelDefinition, o);
    placeWithoutPosition(panelDefinition, nullptr, o, u"panel", static_cast<int32_t>(k));
    o.wallIndex = wallFacingDirection(walls, o.direction);
    if (o.wallIndex < 0) continue;
    const WallSegment& wall = walls.items[o.wallIndex];
    placeOnWall(o, wall);
    if (!slotOnWall(wall, o.slotIndex)) continue;
    plan.storeys = std::max(plan.storeys, o.storey + 1);
    o.storeyValue = static_cast<float>(o.storey) * wall.panelHeight + o.sill;
    appendWallOpening(exitOpenings, o);
    recordSlot(used, o);
  }
  // 12.
  return true;
}

void addCompanionPortals(int32_t mainPortalId, const WallOpening& opening, std::vector<int32_t>& portalIds, Room& room,
                         WallOpeningList& exitOpenings, SlotRecordList& usedSlots, const WallSegment& wall) {
  const int32_t c = opening.companionCount;
  const int32_t low = -(c / 2);
  // An odd count puts the extra companion on the high side: 2 gives offsets -1 and 1, while 3
  // gives -1, 1 and 2.
  const int32_t high = c / 2 + (c % 2 != 0 ? 1 : 0);
  DungeonInstance* instance = gDungeonRegistry().current();
  // Without a current instance or main portal the companions still get openings and portals, but
  // are not linked to a main one.
  Portal* mainPortal = instance ? instance->portalAt(mainPortalId) : nullptr;
  const float depth = opening.direction == kDirOutgoing ? 0.0f : opening.depthValue;
  for (int32_t offset = low; offset <= high; ++offset) {
    if (offset == 0) continue;
    WallOpening copy = opening;
    copy.slotIndex = opening.slotIndex + offset;
    copy.companionCount = 0;
    // A companion past the wall's end has no panel to stand in.
    if (!slotOnWall(wall, copy.slotIndex)) continue;
    recordSlot(usedSlots, copy);
    appendWallOpening(exitOpenings, copy);
    // The fraction is worked back from the slot, as the copy still holds the main opening's: slot
    // 3 of 5 gives 0.6. slotOnWall has ruled out a panel count of zero.
    const float fraction = static_cast<float>(copy.slotIndex) / static_cast<float>(wall.panelCount);
    const int32_t portalId = addPlanPortal(exitOpenings, nullptr, portalIds, copy.wallIndex, room, copy.slotIndex,
                                           fraction, copy.storey, copy.storeyValue, -1, depth, false, wall);
    if (portalId < 0 || portalId == mainPortalId || !mainPortal) continue;
    mainPortal->companionIds.push_back(portalId);
    if (Portal* companion = instance->portalAt(portalId)) {
      companion->companion = 1;
      companion->mainPortalId = mainPortalId;
    }
  }
}

void alignRoomToPortal(const WallSegment& entryWall, const RoomPlan&, Portal& portal, const Room& sourceRoom) {
  PortalSide* source = nearPortalSide(&portal, sourceRoom.id());
  if (!source) return;
  PortalSide& other = source == &portal.sides[0] ? portal.sides[1] : portal.sides[0];
  const Vector3 cSource = centreOf(source->outerFace);
  const Vector3 cNew = centreOf(other.outerFace);
  const Vector3& out = entryWall.outwardNormal;
  const Vector3& in = entryWall.inwardNormal;
  const Vector3 along = entryWall.direction;
  const Vector3 back = negated(along);
  // On an axis wall, out and in are opposite units, so the componentwise products leave cNew minus
  // cSource on the normal axis and zero on the other. With out at -x, cNew.x 0 and cSource.x 8
  // this gives (0 + 8) * -1 = -8. The next expression does the same along the wall.
  const Vector3 a =
      core::vectorProduct(core::vectorSum(core::vectorProduct(cNew, out), core::vectorProduct(cSource, in)), out);
  const Vector3 c =
      core::vectorProduct(core::vectorSum(core::vectorProduct(cNew, back), core::vectorProduct(cSource, along)), back);
  // Height comes from the lower edges of the boxes, not the centres, so openings of different
  // heights still meet at their base.
  const Vector3 t{a.x + c.x, other.ownBox.box.min.y - source->ownBox.box.min.y, a.z + c.z};
  const core::Matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  source->toFarRoom = identity;
  source->toFarRoom.m[3][0] = t.x;
  source->toFarRoom.m[3][1] = t.y;
  source->toFarRoom.m[3][2] = t.z;
  other.toFarRoom = identity;
  other.toFarRoom.m[3][0] = -t.x;
  other.toFarRoom.m[3][1] = -t.y;
  other.toFarRoom.m[3][2] = -t.z;
}

}  // namespace world
