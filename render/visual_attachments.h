#pragma once
// Units drawn at the bones of a mesh visual (a sword in a hand, a helmet on
// a head). The unit holds the list; the visual reaches the units only
// through the drawer the unit code installs, so the renderer knows nothing
// of units. Without a drawer no attached unit exists and none is drawn.
#include <cstdint>

namespace render {

struct VisualAttachment {
  float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint8_t active = 1;
  int32_t unitId = -1;
  int32_t boneIndex = -1;  // over all bones of the model
  int32_t value = 0;       // handed on to the attached unit's draw
};

struct AttachmentList {
  uint32_t count = 0;
  VisualAttachment* items = nullptr;
};

class AttachedUnitDrawer {
 public:
  virtual ~AttachedUnitDrawer() = default;
  // Whether the unit table holds a unit of that id.
  virtual bool unitExists(int32_t unitId) = 0;
  // The unit's per-frame update and draw under the matrix; false when it is not drawn.
  virtual bool drawAttachedUnit(int32_t unitId, const float* matrix, int32_t value) = 0;
  // The unit's decal pass under the matrix.
  virtual bool drawAttachedUnitDecals(int32_t unitId, const float* matrix, int32_t value) = 0;
};

// Null removes the drawer.
void installAttachedUnitDrawer(AttachedUnitDrawer* drawer);
AttachedUnitDrawer* attachedUnitDrawer();

}  // namespace render
