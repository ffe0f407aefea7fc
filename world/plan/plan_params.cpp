/*
 * Fills a room plan from the values of a style block, one value at a time. Each value is routed by
 * its code, first to the trims if it lies in their band, otherwise through one switch that
 * converts it to the field's type. Textures, names and vectors go through small helpers, because
 * they need a reference swapped, a bounded copy or four floats written. The plan is not cleared
 * beforehand, so whatever no value names keeps its default or the result of an earlier block.
 */
#include "world/plan/plan_params.h"

#include <algorithm>

#include "world/language/style_block.h"
#include "world/plan/room_plan.h"
#include "world/seams/world_seams.h"

namespace world {

namespace {

// The band holds 48 codes, six for each of the plan's eight trims; widening it would index past
// the trims array.
inline constexpr uint32_t kFirstTrimCode = 81;
inline constexpr uint32_t kLastTrimCode = 128;

// The handle owns a reference, so the old one is released before the new one overwrites it. The
// release happens even when the value has no string.
void takeTexture(TextureHandle& handle, ParamValue& value) {
  worldSeams().releaseTexture(handle);
  if (const char16_t* name = value.paramString()) handle = worldSeams().acquireTexture(name, 1, 0);
}

// The text, cut to fit the buffer with its end mark.
void takeName(char16_t* buffer, uint32_t size, ParamValue& value) {
  const char16_t* text = value.paramString();
  uint32_t k = 0;
  // One place is kept for the end mark: a 32-unit buffer takes at most 31 units of text. A null
  // text skips the loop and leaves an empty name.
  for (; text && text[k] && k + 1 < size; ++k) buffer[k] = text[k];
  buffer[k] = 0;
}

// The target must have room for four floats, also where the plan uses fewer, as with the player
// start.
void takeVector(float out[4], ParamValue& value) { value.paramVector(out); }

// Floor sizes are given as whole numbers, unlike the height in code 20. The count is read as
// unsigned: 12 gives 12.0, while -1 would give about 4.29e9.
float panelsToFloat(ParamValue& value) { return static_cast<float>(static_cast<uint32_t>(value.paramInt())); }

void applyTrim(RoomTrim& trim, uint32_t attribute, ParamValue& value) {
  if (attribute < 4) {
    trim.sizes[attribute] = value.paramFloat();
  } else if (attribute == 4) {
    takeTexture(trim.texture, value);
  } else {
    trim.profile = static_cast<uint32_t>(value.paramInt());
  }
}

void applyOne(RoomPlan& plan, ParamValue& value) {
  const uint32_t code = value.code;
  if (code >= kFirstTrimCode && code <= kLastTrimCode) {
    // Code 97 gives offset 16, so trims[2] and attribute 4, the texture of the vertical arch trim.
    // Codes 93 to 110 fall on trims[2] to trims[4], the same arch trims that the opening form
    // reads from these codes.
    const uint32_t offset = code - kFirstTrimCode;
    applyTrim(plan.trims[offset / 6], offset % 6, value);
    return;
  }
  switch (code) {
    case 1: plan.wallStyle = static_cast<uint32_t>(value.paramInt()); break;
    case 2: plan.ceilingStyle = static_cast<uint32_t>(value.paramInt()); break;
    case 3: plan.ceilingSpanAngle = value.paramFloat(); break;
    case 4: plan.sky = static_cast<uint32_t>(value.paramInt()); break;
    case 5: plan.floorStyle = static_cast<uint32_t>(value.paramInt()); break;
    case 7: plan.floorWear = static_cast<uint32_t>(value.paramInt()); break;
    case 9: plan.roomHeightOffset = value.paramFloat(); break;
    case 10: plan.wallThickness = value.paramFloat(); break;
    case 11: plan.wallSlope = value.paramFloat(); break;
    case 12: plan.size.z = panelsToFloat(value); break;
    case 13: plan.size.x = panelsToFloat(value); break;
    case 15: plan.entryAlignment = value.paramInt(); break;
    case 16: plan.entryDoor = value.paramInt() != 0 ? 1 : 0; break;
    case 17: plan.orientation = value.paramInt(); break;
    case 18: plan.shape = value.paramInt(); break;
    case 20: plan.size.y = value.paramFloat(); break;
    case 21: plan.floorTilesPerPanel = value.paramInt(); break;
    case 22: plan.archDepth = value.paramFloat(); break;
    case 23: plan.archWidth = value.paramFloat(); break;
    case 24: plan.archHeight = value.paramFloat(); break;
    case 25: plan.archBaseHeight = value.paramFloat(); break;
    case 26: takeVector(plan.fogColor, value); break;
    case 27: plan.fogMultiplier = value.paramFloat(); break;
    case 28: takeVector(plan.roomColor, value); break;
    case 29: plan.columnRadius = value.paramFloat(); break;
    case 30: plan.columnLayout = static_cast<uint32_t>(value.paramInt()); break;
    case 31: plan.columnStyle = static_cast<uint32_t>(value.paramInt()); break;
    case 32: plan.columnCapitalStyle = static_cast<uint32_t>(value.paramInt()); break;
    case 33: plan.columnBaseStyle = static_cast<uint32_t>(value.paramInt()); break;
    // The ceiling material takes its texture like the other materials: the
    // vaults draw with it, and without it they cannot be built.
    case 34: takeTexture(plan.ceilingTexture, value); break;
    // Each material holds its own reference, so a texture named under two codes is acquired twice.
    case 35: takeTexture(plan.floorTexture, value); break;
    case 36: takeTexture(plan.wallTopTexture, value); break;
    case 37: takeTexture(plan.wallTexture, value); break;
    case 38: takeTexture(plan.wallCapTexture, value); break;
    case 39: takeTexture(plan.ornamentTexture, value); break;
    case 40: takeName(plan.floorHeightFieldName, kHeightFieldNameSize, value); break;
    case 41: takeName(plan.ceilingHeightFieldName, kHeightFieldNameSize, value); break;
    case 42: plan.floorCoarseness = value.paramFloat(); break;
    case 43: plan.ceilingCoarseness = value.paramFloat(); break;
    case 44: plan.wallCoarseness = value.paramFloat(); break;
    case 45: plan.columnCoarseness = value.paramFloat(); break;
    case 48: takeName(plan.entryText, kEntryTextSize, value); break;
    // The presence of the code is enough; its value is not read, so even 0 sets the flag.
    case 59: plan.hasStartStory = 1; break;
    case 70: plan.crenellation = value.paramInt(); break;
    case 71: takeVector(plan.globalAmbient, value); break;
    case 72: takeVector(plan.skyAmbient, value); break;
    case 73: value.paramName(&plan.musicSet); break;
    case 74: takeVector(plan.playerStart, value); break;
    case 75: takeVector(plan.playerStartAngle, value); break;
    case 76: plan.quad = value.paramFloat(); break;
    case 77: plan.panelWidthTess = value.paramInt(); break;
    case 78: plan.panelHeightTess = value.paramInt(); break;
    case 79: plan.buildOutside = value.paramInt() != 0 ? 1 : 0; break;
    // Zero and negative counts become 1, which keeps at least one storey in the plan.
    case 80: plan.storeys = std::max(value.paramInt(), 1); break;
    case 129: takeTexture(plan.channelSideWallTexture, value); break;
    case 130: takeTexture(plan.channelEndCapTexture, value); break;
    case 131: takeTexture(plan.channelFloorTexture, value); break;
    case 132: plan.channelWaterStyle = static_cast<uint32_t>(value.paramInt()); break;
    case 133: plan.channelWidthPercent = value.paramFloat(); break;
    case 134: plan.channelAlignment = static_cast<uint32_t>(value.paramInt()); break;
    case 135: plan.channelStyle = static_cast<uint32_t>(value.paramInt()); break;
    case 136: plan.channelDepth = value.paramFloat(); break;
    // Opening codes such as 49 to 58 end here without effect, so one block can carry values for
    // both the plan and its openings.
    default: break;
  }
}

}  // namespace

void applyCultureParams(const StyleBlock& block, RoomPlan& plan) {
  // An empty list leaves the plan as it was; every listed item must point to a value.
  for (uint32_t k = 0; k < block.params.count; ++k) applyOne(plan, *block.params.items[k]);
}

}  // namespace world
