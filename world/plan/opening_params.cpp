/*
 * Writes the values of a style block into one wall opening, choosing the field by each value's
 * code. A contiguous band of codes goes to the opening's three trims; the switch handles the rest.
 * Nothing is reset first, so a field the block does not name keeps what the opening already held.
 */
#include "world/plan/opening_params.h"

#include "world/language/style_block.h"
#include "world/plan/room_plan.h"
#include "world/seams/world_seams.h"

namespace world {

namespace {

inline constexpr uint32_t kFirstOpeningTrimCode = 93;
inline constexpr uint32_t kLastOpeningTrimCode = 110;

void applyOpeningTrim(TrimDescription& trim, uint32_t attribute, ParamValue& value) {
  if (attribute < 4) {
    trim.sizes[attribute] = value.paramFloat();
  } else if (attribute == 4) {
    // The held reference is given back first, even when the value has no string to replace it
    // with.
    worldSeams().releaseTexture(trim.texture);
    if (const char16_t* name = value.paramString()) trim.texture = worldSeams().acquireTexture(name, 1, 0);
  } else {
    trim.profile = value.paramInt();
  }
}

}  // namespace

void applyOpeningParams(const StyleBlock& block, WallOpening& opening) {
  for (uint32_t k = 0; k < block.params.count; ++k) {
    ParamValue& value = *block.params.items[k];
    const uint32_t code = value.code;
    if (code >= kFirstOpeningTrimCode && code <= kLastOpeningTrimCode) {
      // Six codes serve each trim: 100 gives offset 7, so trims[1] and attribute 1, its second
      // size.
      const uint32_t offset = code - kFirstOpeningTrimCode;
      applyOpeningTrim(opening.trims[offset / 6], offset % 6, value);
      continue;
    }
    switch (code) {
      case 1:
      case 50: opening.openingTopKind = value.paramInt(); break;
      case 49: opening.openingStyle = value.paramInt(); break;
      case 23: opening.archWidth = value.paramFloat(); break;
      case 24: opening.archHeight = value.paramFloat(); break;
      case 25: opening.sill = value.paramFloat(); break;
      case 51: opening.direction = value.paramInt(); break;
      case 52:
        opening.loopExit = 1;
        // Codes 52 and 53 share this field: given both, both flags stay set but only the later
        // partner id remains.
        opening.loopPartnerId = value.paramInt();
        break;
      case 53:
        opening.loopEntrance = 1;
        opening.loopPartnerId = value.paramInt();
        break;
      case 54: opening.chance = value.paramFloat(); break;
      case 55:
        // Only ever switches the door on; a later 0 does not clear it.
        if (value.paramFloat() > kParamEpsilon) opening.physicalDoor = 1;
        break;
      case 56: {
        float v[4] = {};
        value.paramVector(v);
        opening.slotFraction = v[0];
        opening.storeyValue = v[1];
        opening.depthValue = v[2];
        break;
      }
      case 57: opening.internal = value.paramInt() != 0 ? 1 : 0; break;
      // The count given includes the opening itself, so 3 stores 2 companions and 1 stores none.
      case 58: opening.companionCount = value.paramInt() - 1; break;
      case 68: value.paramName(&opening.panelModel); break;
      case 69: value.paramName(&opening.crenellationModel); break;
      default: break;
    }
  }
}

}  // namespace world
