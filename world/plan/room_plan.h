#pragma once
// The records that carry a room from its description to its geometry: the
// room plan (styles, boxes, materials, colours, trims, channel), the walls of
// its outline and the openings in them. The room builder fills them, the
// level generators, the room code, the surface and opening builders and the
// units read them: they are kept in this one header.
//
// The surface builders know several fields by other names; each such field
// names them beside it ("builders: ...").
//
// Wall segments, openings and slot records live in growable arrays that move
// them by plain memory copies, so they own no memory and stay trivially
// copyable.
#include <cstdint>
#include <type_traits>

#include "core/math_types.h"
#include "core/ptr_array.h"
#include "render/texture_manager.h"
#include "world/images/image_map.h"

namespace render {
class RendererBase;
}

namespace world {

using core::BoundingBox;
using core::Vector3;
using render::TextureHandle;

// Where a trim's triangles lie in the room's geometry slot; -1 each when
// there are none. A first index of -1 draws without indices.
struct DrawRange {
  int32_t firstVertex = -1;
  int32_t vertexCount = -1;
  int32_t firstIndex = -1;
  int32_t triangleCount = -1;
  friend bool operator==(const DrawRange&, const DrawRange&) = default;
};

// Trim placements, the words of the trim statement in order; a plan keeps
// its trims at placement - 1.
enum TrimPlacement : uint32_t {
  kTrimWallTop = 1,
  kTrimWallBase = 2,
  kTrimArchVertical = 3,
  kTrimArchHorizontal = 4,
  kTrimArchThreshold = 5,
  kTrimVault = 6,
  kTrimCeilingEdge = 7,
  kTrimFloorEdge = 8,
};
inline constexpr uint32_t kRoomTrimCount = 8;
inline constexpr float kTrimSizeUnset = -1.0f;
inline constexpr uint32_t kTrimProfilePoints = 10;

// One moulding of the room: sizes, profile, texture and its mesh range. The
// cross-section points come with the trim profiles.
struct RoomTrim {
  // 0 height (the trim is present above 1.1920929e-7), 1 depth, 2 width and 3 lip (arch trims).
  float sizes[4] = {kTrimSizeUnset, kTrimSizeUnset, kTrimSizeUnset, kTrimSizeUnset};
  uint32_t profile = 1;    // square 2, slope 4, round 8, smooth 16, diamond 32, gable 64; 1 none given
  uint32_t placement = 0;  // set when the profiles are prepared
  TextureHandle texture = render::kNoTexture;  // an owned reference
  DrawRange meshRange;
  // The cross-section, prepared by the trim profiles at each surface build:
  // points (x out of the surface, y along it, z 0), unit normals and the
  // length parameter, 0 at the first point and 1 at the last.
  uint32_t pointCount = 0;
  float points[kTrimProfilePoints][3] = {};
  float normals[kTrimProfilePoints][3] = {};
  float lengths[kTrimProfilePoints] = {};
  friend bool operator==(const RoomTrim&, const RoomTrim&) = default;
};

// An opening's own trim: the first fields of a room trim. The sizes are set
// by the attributes "width", "depth", "thickness" and "bevel" in this order.
struct TrimDescription {
  float sizes[4] = {kTrimSizeUnset, kTrimSizeUnset, kTrimSizeUnset, kTrimSizeUnset};
  int32_t profile = 1;
  uint32_t placement = 0;
  TextureHandle texture = render::kNoTexture;
  friend bool operator==(const TrimDescription&, const TrimDescription&) = default;
};

// The three trims of an opening, by index.
enum OpeningTrim : uint32_t {
  kOpeningArchVertical = 0,    // builders: archVerticalTrim (codes 93 to 98)
  kOpeningArchHorizontal = 1,  // builders: archHorizontalTrim (99 to 104)
  kOpeningArchThreshold = 2,   // builders: archThresholdTrim (105 to 110)
};

// One straight wall of the room's outline.
struct WallSegment {
  int32_t index = -1;      // position in the room's list; builders: wall id
  int32_t panelCount = 0;  // whole panels: (length + 0.001) / panelWidth; builders: slot count
  float panelWidth = 2.0f;
  float panelHeight = 3.0f;  // a storey; builders: story height
  float height = 2.0f;       // builders: cap height
  float thickness = 0.5f;
  Vector3 start{0.0f, 0.0f, 0.0f};
  Vector3 end{0.0f, 0.0f, 0.0f};
  Vector3 inwardNormal{0.0f, 0.0f, 0.0f};
  Vector3 edge{0.0f, 0.0f, 0.0f};       // end - start; builders: wall vector
  Vector3 direction{0.0f, 0.0f, 0.0f};  // unit vector along the wall
  Vector3 outwardNormal{0.0f, 0.0f, 0.0f};
  float plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // through start, with the inward normal
};

// One opening in a wall: a portal's passage or a decorative panel. A new
// opening's arch sizes are 0 until the plan's are copied in.
struct WallOpening {
  uint8_t internal = 0;        // code 57
  int32_t direction = -8;      // code 51: -8 none, -7 and -6 in no wall, -5 outgoing, -4 to -1 a facing wall
  int32_t wallIndex = -1;      // first key; builders: wall id
  int32_t slotIndex = -1;      // second key: panel index along the wall
  float slotFraction = -1.0f;  // x of code 56: position along the wall, 0.5 the centre
  int32_t storey = -1;         // third key, the portal side's opening key; builders: story index
  float storeyValue = -1.0f;   // y of code 56, made the height of the opening's bottom
  int32_t fourthKey = -1;      // plan portals match the opening only while this is -1
  float depthValue = -1.0f;    // z of code 56
  float chance = 1.0f;         // code 54 ("percent")
  int32_t openingStyle = 1;    // code 49; builders: styleFlags
  int32_t openingTopKind = 1;  // codes 1 and 50; builders: topKind
  float archWidth = 0.0f;      // code 23
  float archHeight = 0.0f;     // code 24
  float archDepth = 0.0f;
  float sill = 0.0f;         // code 25, above the floor; builders: archBaseHeight
  float floorOffset = 0.0f;  // height step at the opening
  int32_t doorId = -1;       // the portal definition the opening comes from
  uint8_t physicalDoor = 0;  // code 55: a door unit is placed
  uint8_t used = 0;          // a portal side has taken the opening
  uint8_t isEntry = 0;
  uint8_t loopEntrance = 0;        // code 53 was given
  uint8_t loopExit = 0;            // code 52 was given
  int32_t loopPartnerId = -1;      // the value of code 52 or 53
  int32_t companionCount = 0;      // code 58 minus 1: companion portals beside the opening
  int32_t panelModel = -1;         // code 68: prop model id; builders: propId
  int32_t crenellationModel = -1;  // code 69; builders: crenelPropId
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Set by the floor and wall builders for the opening geometry.
  uint32_t faceRows = 1;     // builders: rowSegments
  uint32_t faceColumns = 1;  // builders: loftSegments
  float pieceHeight = 0.0f;  // builders: panelHeight
  float pieceLength = 0.0f;  // builders: slotWidth
  uint8_t openBack = 0;      // 0: a blind niche with a back wall; builders: passesThrough
  uint32_t closedEdges = 0;  // 1 left, 2 right, 4 bottom, 8 top; builders: edgeShading
  TrimDescription trims[3];  // by OpeningTrim
  friend bool operator==(const WallOpening&, const WallOpening&) = default;
};

// A used wall slot of the room builder.
struct SlotRecord {
  int32_t wallIndex = 0;
  int32_t slotIndex = 0;
  int32_t storey = 0;
  friend bool operator==(const SlotRecord&, const SlotRecord&) = default;
};

static_assert(std::is_trivially_copyable_v<WallSegment>, "moved by plain memory copies");
static_assert(std::is_trivially_copyable_v<WallOpening>, "moved by plain memory copies");
static_assert(std::is_trivially_copyable_v<SlotRecord>, "moved by plain memory copies");
static_assert(std::is_trivially_copyable_v<RoomTrim>, "copied with its plan's records");
static_assert(sizeof(SlotRecord) == 12, "three 32-bit words");

using WallSegmentList = core::GrowArray<WallSegment>;
using WallOpeningList = core::GrowArray<WallOpening>;
using SlotRecordList = core::GrowArray<SlotRecord>;

inline constexpr uint32_t kHeightFieldNameSize = 32;
inline constexpr uint32_t kEntryTextSize = 256;

// The first member of every room. Codes are the statements that set a field.
struct RoomPlan {
  uint32_t terrainState = 0;    // terrain channel state saved at creation, restored before surface builds
  uint32_t hasStartStory = 0;   // code 59
  uint8_t geometryPending = 0;  // builders: surfacesPending
  uint8_t visited = 0;
  uint8_t entryDoor = 0;     // code 16
  uint8_t buildOutside = 0;  // code 79: no walls
  int32_t roomId = -1;
  int32_t instanceIndex = -1;
  int32_t sourceRoomId = -1;
  uint32_t roomFlags = 1;  // area-kind flags; 2: no geometry and no voxels
  int32_t roomType = -1;   // -1 becomes 1 (general)
  uint32_t reverbKind = 1;
  int32_t entryAlignment = 1;  // code 15: 1 centre, 2 left, 4 right
  int32_t orientation = 8;     // code 17: 1 random, 2 parallel, 4 perpendicular, 8 fixed
  int32_t shape = 1;           // code 18: 1 rectangle, 2 hexagon, 4 octagon, 8 circle, 16 heptagon, 32 pentagon
  BoundingBox box{};           // inner box, minimum at the origin
  BoundingBox outerBox{};      // grown by the wall thickness in x and z
  float playerStart[4] = {-1.0f, -1.0f, -1.0f, -1.0f};   // code 74; used when x and z are at least 1
  float playerStartAngle[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // code 75
  int32_t floorTilesX = 0;                               // builders: panelCountX
  int32_t floorTilesZ = 0;                               // builders: panelCountZ
  int32_t panelWidthTess = 4;                            // code 77
  int32_t panelHeightTess = 6;                           // code 78
  int32_t floorTess = 6;                                 // height-map floor subdivisions; builders: floorTessellation
  uint32_t openingStyle = 2;       // handed to every opening; builders: wallStyleFlags (0x10000000 masonry)
  uint32_t wallStyle = 2;          // code 1: opening-top kind (2 flat, 4 lintel, 8 bevel, 16 barrel, ...)
  int32_t floorTilesPerPanel = 1;  // code 21
  float archWidth = 1.0f;          // code 23
  float archDepth = 0.25f;         // code 22
  float archHeight = 1.9f;         // code 24
  float archBaseHeight = 0.0f;     // code 25
  float springAngle = 0.0f;        // pi/2, or pi/6 for ceiling styles with flag 0x200
  TextureHandle floorSnowTexture = render::kNoTexture;
  TextureHandle floorTexture = render::kNoTexture;  // code 35; builders: floormaterial
  TextureHandle grassTexture = render::kNoTexture;
  TextureHandle wallTexture = render::kNoTexture;  // code 37; builders: wallmaterial
  float wallThickness = 0.5f;                      // code 10
  TextureHandle blackTexture = render::kNoTexture;
  TextureHandle wallTopTexture = render::kNoTexture;  // code 36; builders: wallTopmaterial
  TextureHandle wallCapTexture = render::kNoTexture;  // code 38; builders: wallCapMaterial
  TextureHandle ceilingTexture = render::kNoTexture;  // code 34; builders: ceilingmaterial
  uint32_t ceilingStyle = 0x100000;                   // code 2: 1 none, 0x100000 flat
  uint32_t sky = 1;                                   // code 4: 1 none, 2 overcast, 4 night
  Vector3 ceilingNormal{0.0f, -1.0f, 0.0f};
  float ceilingSpanAngle = 0.0f;    // code 3, the room height in generated rooms; builders: springHeight
  uint32_t floorStyle = 2;          // code 5: 2 tiled, 8 stairs, 16 height map
  uint32_t floorWear = 32;          // code 7: 32 everyday
  float wallSlope = 0.0f;           // code 11
  float columnRadius = 0.2f;        // code 29
  uint32_t columnLayout = 1;        // code 30 (1 none)
  uint32_t columnStyle = 1;         // code 31
  uint32_t columnCapitalStyle = 1;  // code 32
  uint32_t columnBaseStyle = 1;     // code 33
  float roomHeightOffset = 0.0f;    // code 9
  TextureHandle ornamentTexture = render::kNoTexture;  // code 39
  float fogColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};        // code 26
  float fogMultiplier = 0.0f;                          // code 27
  uint8_t neighbourFogSet = 0;
  float neighbourFogColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float neighbourFogMultiplier = 0.0f;
  float roomColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};      // code 28
  float stripColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};     // ends of opening strips; builders: surfaceTint
  float skyAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};     // code 72
  float globalAmbient[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // code 71
  int32_t zoneIndex = -1;
  int32_t roomDefinitionIndex = -1;
  Vector3 size{0.0f, 0.0f, 0.0f};  // width (code 13), height (code 20), depth (code 12), in metres
  float wallCoarseness = 0.0f;     // code 44
  float columnCoarseness = 0.0f;   // code 45
  float floorCoarseness = 0.0f;    // code 42: scale of the floor height field
  float ceilingCoarseness = 0.0f;  // code 43
  int32_t musicSet = -1;           // code 73
  int32_t previousSoundSet = -1;
  Vector3 portalCentre{0.0f, 0.0f, 0.0f};
  float blendFactor = 0.0f;
  ImageMap floorHeightMap;
  float floorHeightMin = 0.0f;                                 // builders: floorHeightBase
  char16_t floorHeightFieldName[kHeightFieldNameSize] = {};    // code 40; builders: floorHeightField
  char16_t ceilingHeightFieldName[kHeightFieldNameSize] = {};  // code 41; builders: ceilingHeightField
  uint8_t entryTextShown = 0;
  char16_t entryText[kEntryTextSize] = {};  // code 48
  int32_t crenellation = 1;                 // code 70: 1 square, 2 none
  float quad = 0.0f;                        // code 76
  uint32_t grassLevel = 0;
  uint32_t groundLevel2 = 0;
  uint32_t groundLevel3 = 0;
  RoomTrim trims[kRoomTrimCount];                             // at placement - 1
  TextureHandle channelSideWallTexture = render::kNoTexture;  // code 129; builders: sidewallmaterial
  TextureHandle channelEndCapTexture = render::kNoTexture;    // code 130; builders: endcapmaterial
  TextureHandle channelFloorTexture = render::kNoTexture;     // code 131; builders: the channel's floormaterial
  uint32_t channelWaterStyle = 1;                             // code 132
  float channelWidthPercent = 0.33f;                          // code 133
  uint32_t channelAlignment = 1;                              // code 134
  uint32_t channelStyle = 1;                                  // code 135
  float channelDepth = 0.0f;                                  // code 136
  int32_t storeys = 1;  // code 80, at least 1; builders: stories (at most 8 there)
  int32_t climate = 1;  // weather kind of the room's area
};

void initWallOpening(WallOpening& opening);
// Every field back to its initial value, except the styles and arch sizes,
// which come from the plan (its archBaseHeight becomes the sill).
void resetWallOpeningFromPlan(WallOpening& opening, const RoomPlan& plan);
// Field-by-field copies; the second skips a copy onto itself.
void copyWallOpening(WallOpening& to, const WallOpening& from);
void copyWallOpeningChecked(WallOpening& to, const WallOpening& from);
void initWallSegment(WallSegment& segment);
// Skips a copy onto itself.
void copyWallSegment(WallSegment& to, const WallSegment& from);

// Appends a copy; a full list first grows by its step into storage built
// with initial records, the old ones moved over by a plain memory copy.
void appendWallOpening(WallOpeningList& list, const WallOpening& opening);
void appendWallSegment(WallSegmentList& list, const WallSegment& segment);
void appendSlotRecord(SlotRecordList& list, const SlotRecord& record);

// Gives the trim's texture reference back; the handle becomes -1.
void releaseRoomTrimTexture(RoomTrim& trim);

// Draws the trim's range of the slot through the renderer's
// drawGeometryBatch with its texture and white, passing the caller's surface
// kind, slot, side matrix and second colour on. A trim without a range draws
// nothing and answers true; without a renderer nothing is drawn (false).
bool drawRoomTrim(const RoomTrim& trim, render::RendererBase* renderer, uint32_t surfaceKind, int32_t slot,
                  const float* sideMatrix, const float* unitColour);

}  // namespace world
