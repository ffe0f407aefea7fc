#pragma once
// The visual manager: every live effect instance with its kind and name, so
// that instances can be rebuilt after the graphics device is re-created and
// released one by one, and the shared visual models of ".vis" files.
#include <cstdint>

#include "core/ptr_array.h"
#include "render/visual.h"

namespace render {

struct EffectInstanceRecord {
  int32_t kind = 0;
  Visual* visual = nullptr;  // owned
  char16_t* name = nullptr;  // owned
  int32_t id = 0;
};

// A shared visual model of a ".vis" file; its reader fills the records.
struct VisualModelRecord;

// Makes the visual of an effect kind 1 to 3; a later subsystem (or a test)
// installs the real kinds here.
using VisualMaker = Visual* (*)();

class VisualManager {
 public:
  VisualManager() = default;
  VisualManager(const VisualManager&) = delete;
  VisualManager& operator=(const VisualManager&) = delete;
  ~VisualManager();

  // Kind 1 a mesh visual, 2 a pillar visual, 3 a particle system; any other
  // kind, or a visual whose initVisual fails, gives null and records nothing.
  Visual* createEffectInstance(int32_t parameterA, int32_t parameterB, int32_t kind, const char16_t* name);
  // Deletes the holder's visual with its record (later records move down)
  // and sets the holder to null; a visual no record holds is not deleted.
  void releaseEffectInstance(Visual** holder);
  // loadVisual(true) on every particle system.
  void reloadParticleEffects();
  // After the device was re-created: every instance in order, the hook first
  // when asked, then initVisual with a null name and -1, -1. True.
  bool reinitEffectInstances(bool callHook);
  // Empties both lists without destroying their objects.
  void clearVisualManager();

  void setVisualMaker(int32_t kind, VisualMaker maker);

  core::PtrArray<VisualModelRecord> visualModels{16};
  core::PtrArray<EffectInstanceRecord> effectInstances{16};
  int32_t effectIdCounter = 0;
  int32_t visualModelIdCounter = 0;

 private:
  VisualMaker makers_[4] = {};
};

VisualManager& gVisualManager();

}  // namespace render
