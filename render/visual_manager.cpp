/*
 * Keeps two lists: effect instances, which own visuals, and visual models, which own a VisualRef
 * per loaded file. createEffectInstance makes and initialises a visual before recording it.
 * acquireVisualModel passes the manager to parseVisFile, which fills the VisualRef, and records
 * the result with a count of one. When a model's last reference goes, its visual is released
 * through the effect instance list, so the two lists have to change together. The free functions
 * at the end trace the call and act on the single manager behind gVisualManager().
 */
#include "render/visual_manager.h"

#include <new>

#include "core/call_trace.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "database/dbase.h"
#include "render/mesh_visual.h"
#include "render/model_system.h"
#include "render/vis_file.h"

namespace render {

namespace {
Visual* makeBuiltIn(int32_t kind) { return new (std::nothrow) InertVisual(kind); }

char16_t* copyName(const char16_t* name) {
  if (!name) return nullptr;
  const size_t n = core::textLength(name);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) core::copyText(copy, n + 1, name);
  return copy;
}
// FNV-1a over the name with ASCII letters folded, as names compare.
uint32_t foldedNameHash(const char16_t* name) {
  // Names that differ only in ASCII case hash alike, such as "Sword.vis" and "sword.vis".
  // Different names may collide, so a lookup still compares the text after the hash matches.
  uint32_t h = 2166136261u;
  for (; *name; ++name) {
    const char16_t c = (*name >= u'A' && *name <= u'Z') ? static_cast<char16_t>(*name + 32) : *name;
    h = (h ^ c) * 16777619u;
  }
  return h;
}
}  // namespace

VisualManager::VisualManager() { setVisualMaker(kMeshVisual, makeMeshVisual); }

VisualManager::~VisualManager() {
  core::freeArrayStorage(visualModels);
  core::freeArrayStorage(effectInstances);
}

void VisualManager::setVisualMaker(int32_t kind, VisualMaker maker) {
  // The kind indexes makers_, so values outside 1 to 3 are ignored. Installing null brings back
  // the InertVisual for that kind.
  if (kind >= kMeshVisual && kind <= kParticleSystem) makers_[kind] = maker;
}

Visual* VisualManager::createEffectInstance(int32_t parameterA, int32_t parameterB, int32_t kind,
                                            const char16_t* name) {
  if (kind < kMeshVisual || kind > kParticleSystem) return nullptr;
  Visual* visual = makers_[kind] ? makers_[kind]() : makeBuiltIn(kind);
  if (!visual) return nullptr;
  // The visual is not in the list yet, so a failure here deletes it directly instead of going
  // through releaseEffectInstance.
  if (!visual->initVisual(name, parameterA, parameterB)) {
    visual->deleteVisual(1);
    return nullptr;
  }
  auto* record = new (std::nothrow) EffectInstanceRecord;
  if (!record) {
    visual->deleteVisual(1);
    return nullptr;
  }
  record->kind = kind;
  record->visual = visual;
  record->name = copyName(name);
  record->id = ++effectIdCounter;
  core::appendToPtrArray(effectInstances, record);
  return visual;
}

void VisualManager::releaseEffectInstance(Visual** holder) {
  if (!holder || !*holder) return;
  for (uint32_t i = 0; i < effectInstances.count; ++i) {
    EffectInstanceRecord* record = effectInstances.items[i];
    if (record->visual != *holder) continue;
    record->visual->deleteVisual(1);
    delete[] record->name;
    delete record;
    core::removePtrArrayAt(effectInstances, i);
    break;
  }
  *holder = nullptr;
}

void VisualManager::reloadParticleEffects() {
  for (uint32_t i = 0; i < effectInstances.count; ++i) {
    EffectInstanceRecord* record = effectInstances.items[i];
    if (record->kind == kParticleSystem) record->visual->loadVisual(true);
  }
}

bool VisualManager::reinitEffectInstances(bool callHook) {
  for (uint32_t i = 0; i < effectInstances.count; ++i) {
    Visual* visual = effectInstances.items[i]->visual;
    if (callHook) visual->emptyVirtualHook();
    visual->initVisual(nullptr, -1, -1);
  }
  return true;
}

VisualRef* VisualManager::acquireVisualModel(const char16_t* name, bool share, int32_t ignored, int32_t parameterA,
                                             int32_t valueB, int32_t valueA, bool animated, bool player,
                                             int32_t ignored2, bool structureOnly, int32_t parameterB) {
  if (!name) return nullptr;
  const uint32_t hash = foldedNameHash(name);
  // Sharers get the same VisualRef, and each has to release it once. Without share a second record
  // of the same name is added, even if one exists; a later shared request takes the first match in
  // list order.
  if (share) {
    for (uint32_t i = 0; i < visualModels.count; ++i) {
      VisualModelRecord* record = visualModels.items[i];
      if (record->nameHash != hash || !core::equalNoCase(record->name, name)) continue;
      ++record->count;
      return record->ref;
    }
  }
  core::GameFileSystem& files = core::gGameFileSystem();
  core::FileStream* stream = files.openVisualFile(name);
  if (!stream) stream = files.openVisualFile(u"debugsphere.vis");
  if (!stream) return nullptr;

  auto* ref = new VisualRef;
  const bool parsed = parseVisFile(*this, ref, stream, ignored, valueB, valueA, animated, ignored2, player,
                                   structureOnly, parameterA, parameterB);
  stream->closeFileStream();
  if (!parsed) {
    // A failed parse may already have created a visual. It is released through the instance list
    // so that its record goes with it.
    releaseEffectInstance(&ref->visual);
    delete ref;
    return nullptr;
  }
  auto* record = new VisualModelRecord;
  record->id = ++visualModelIdCounter;
  record->ref = ref;
  // The record keeps the requested name even when "debugsphere.vis" was opened in its place, so a
  // later shared request for that name finds this model without trying the files again.
  record->name = copyName(name);
  record->count = 1;
  record->nameHash = hash;
  core::appendToPtrArray(visualModels, record);
  return ref;
}

VisualRef* VisualManager::acquireUnitTypeVisual(int32_t unitTypeId, int32_t variant, bool share, int32_t ignored,
                                                int32_t parameterA, int32_t valueB, int32_t valueA, bool animated,
                                                bool player, int32_t parameterB) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unitTypeId);
  if (!type) return nullptr;
  // The variant is the index. Slot 0 is null because variant 0, like those outside 1 to 7, uses
  // the main name.
  const database::OwnedText* alternatives[8] = {
      nullptr,
      &type->brokenvisual,
      &type->warriorvisual,
      &type->wizardvisual,
      &type->clericvisual,
      &type->thiefvisual,
      &type->leftVisual,
      &type->rightVisual,
  };
  const char16_t* name = type->visual.get();
  if (variant >= 1 && variant <= 7) {
    const char16_t* alternative = alternatives[variant]->get();
    if (alternative && *alternative) name = alternative;
  }
  if (!name || !*name) return nullptr;
  return acquireVisualModel(name, share, ignored, parameterA, valueB, valueA, animated, player, 0, false, parameterB);
}

void VisualManager::destroyVisualModelRecord(VisualModelRecord* record) {
  // The visual goes first, because its holder is a field of the VisualRef deleted next.
  if (record->ref) releaseEffectInstance(&record->ref->visual);
  delete record->ref;
  delete[] record->name;
  delete record;
}

void VisualManager::releaseVisualModel(VisualRef** holder) {
  if (!holder || !*holder) return;
  for (uint32_t i = 0; i < visualModels.count; ++i) {
    VisualModelRecord* record = visualModels.items[i];
    if (record->ref != *holder) continue;
    // After two shared requests the count is 2: the first release lowers it to 1 and clears just
    // that caller's pointer, the second destroys the record.
    if (--record->count <= 0) {
      core::removePtrArrayAt(visualModels, i);
      destroyVisualModelRecord(record);
    }
    break;
  }
  *holder = nullptr;
}

void VisualManager::clearVisualManager() {
  // Whatever is still alive here nothing will release any more: the units
  // and rooms that held it are gone.
  const uint32_t models = visualModels.count;
  // Models go before the instances, since destroying one also takes its visual out of
  // effectInstances. The instance number read afterwards thus counts only those that belonged to
  // no model, and no visual is deleted twice.
  for (uint32_t i = 0; i < visualModels.count; ++i) destroyVisualModelRecord(visualModels.items[i]);
  visualModels.count = 0;
  const uint32_t instances = effectInstances.count;
  for (uint32_t i = 0; i < effectInstances.count; ++i) {
    EffectInstanceRecord* record = effectInstances.items[i];
    record->visual->deleteVisual(1);
    delete[] record->name;
    delete record;
  }
  effectInstances.count = 0;
  if (models || instances) {
    core::gLog().logWrite(u"VisualManager: destroyed %lu visual models and %lu effect instances left at reset", models,
                          instances);
  }
  core::freeArrayStorage(visualModels);
  core::freeArrayStorage(effectInstances);
}

VisualManager& gVisualManager() {
  static VisualManager manager;
  return manager;
}

// The device re-creation and the game reset name their steps on the call trace.
bool reinitEffectInstances(bool callHook) {
  core::recordCallf("reinitEffectInstances %d", callHook ? 1 : 0);
  return gVisualManager().reinitEffectInstances(callHook);
}

void clearVisualManager() {
  core::recordCall("clearVisualManager");
  gVisualManager().clearVisualManager();
}

}  // namespace render
