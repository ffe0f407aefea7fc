/*
 * Stores a supported lighting model before applying the display settings and notifying the
 * listeners, so that both find the new value in the configuration.
 */
#include "render/lighting_model.h"

#include "core/config_table.h"
#include "render/device_listeners.h"
#include "render/renderer_base.h"

namespace render {

bool setLightingModel(int32_t model) {
  RendererBase* renderer = gRenderer;
  if (!renderer || !renderer->supportsLightingModel(model)) return false;
  core::gConfig().setConfigInt(cfg::kLightingModel, model);
  renderer->applyDisplaySettings();
  notifyLightingModelChanged();
  return true;
}

}  // namespace render
