#include "render/visual_manager.h"

#include <new>

#include "core/call_trace.h"
#include "core/text_helpers.h"
#include "render/model_system.h"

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
}  // namespace

VisualManager::~VisualManager() {
  core::freeArrayStorage(visualModels);
  core::freeArrayStorage(effectInstances);
}

void VisualManager::setVisualMaker(int32_t kind, VisualMaker maker) {
  if (kind >= kMeshVisual && kind <= kParticleSystem) makers_[kind] = maker;
}

Visual* VisualManager::createEffectInstance(int32_t parameterA, int32_t parameterB, int32_t kind,
                                            const char16_t* name) {
  if (kind < kMeshVisual || kind > kParticleSystem) return nullptr;
  Visual* visual = makers_[kind] ? makers_[kind]() : makeBuiltIn(kind);
  if (!visual) return nullptr;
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

void VisualManager::clearVisualManager() {
  visualModels.count = 0;
  effectInstances.count = 0;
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
