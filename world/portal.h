#pragma once
// A portal between two rooms: what rooms and instances read of it. Each side
// names its room; a side's matrix carries points of that room into the room
// on the other side. The rest of the portal comes with the portal code.
#include <cstdint>
#include <vector>

#include "core/math_types.h"
#include "render/texture_manager.h"

namespace world {

struct PortalSide {
  int32_t roomId = -1;  // -1: leads nowhere
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  core::Vector3 innerFace[4] = {};  // the opening's corners on this room's wall
  float baseHeight = 0.0f;          // the height of the opening's floor in this room
  uint8_t loopExit = 0;
  int32_t loopId = -1;
};

struct Portal {
  PortalSide sides[2];
  bool internal = false;   // the audible pass does not look through it
  bool sealed = false;     // the cursor pick does not look through it
  bool companion = false;  // stands beside another portal's opening
  render::TextureHandle texture = render::kNoTexture;
  std::vector<int32_t> companions;
};

// The side of the portal whose room is the given one (the first when both
// are), and the side away from it; null when neither side is.
const PortalSide* nearPortalSide(const Portal* portal, int32_t roomId);
const PortalSide* farPortalSide(const Portal* portal, int32_t roomId);
// The centre of the side's inner face.
core::Vector3 portalSideCenter(const PortalSide& side);
// That centre at the side's base height.
core::Vector3 portalSideFloorPoint(const PortalSide& side);

}  // namespace world
