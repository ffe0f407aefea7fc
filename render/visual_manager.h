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

// What the manager hands out for a visual model: the visual the file
// created last (null for a file that created none).
struct VisualRef {
  Visual* visual = nullptr;
  // A structure-only read names an engine visual (a column the architecture
  // code builds) but leaves it out: such a model has no shape of its own.
  bool engineLeftOut = false;
};

// One loaded ".vis" file, shared by name with a reference count.
struct VisualModelRecord {
  int32_t id = 0;
  VisualRef* ref = nullptr;  // owned
  char16_t* name = nullptr;  // owned; the name as first asked for
  int32_t count = 0;
  uint32_t nameHash = 0;  // of the name without regard to case, so lookups compare few names
};

// Makes the visual of an effect kind 1 to 3; a later subsystem (or a test)
// installs the real kinds here.
using VisualMaker = Visual* (*)();

class VisualManager {
 public:
  VisualManager();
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

  // With share, a record of the same name (ignoring case) gains a reference.
  // Otherwise the ".vis" file (or "debugsphere.vis" in its place) is read
  // into a new record. Null when no file opens or the file does not read.
  VisualRef* acquireVisualModel(const char16_t* name, bool share, int32_t ignored, int32_t parameterA, int32_t valueB,
                                int32_t valueA, bool animated, bool player, int32_t ignored2, bool structureOnly,
                                int32_t parameterB);
  // The unit type's main visual name, or for variants 1 to 7 its broken,
  // warrior, wizard, cleric, thief, left and right names (an empty one
  // falls back to the main name). Null without a type or a name.
  VisualRef* acquireUnitTypeVisual(int32_t unitTypeId, int32_t variant, bool share, int32_t ignored, int32_t parameterA,
                                   int32_t valueB, int32_t valueA, bool animated, bool player, int32_t parameterB);
  // One reference fewer; the last destroys the record and its visual (the
  // others keep their order). The holder becomes null in every case.
  void releaseVisualModel(VisualRef** holder);
  // Game reset and exit: destroys the visual models and effect instances
  // still alive (their number is logged) and frees both lists' storage.
  void clearVisualManager();

  void setVisualMaker(int32_t kind, VisualMaker maker);

  core::PtrArray<VisualModelRecord> visualModels{16};
  core::PtrArray<EffectInstanceRecord> effectInstances{16};
  int32_t effectIdCounter = 0;
  int32_t visualModelIdCounter = 0;

 private:
  void destroyVisualModelRecord(VisualModelRecord* record);

  VisualMaker makers_[4] = {};
};

VisualManager& gVisualManager();

}  // namespace render
