/*
 * Draws the overhead map in two passes: the compass needle as a small unit view, then the player's
 * room through a camera of its own. The matrix helpers only fill arrays, while drawHudMapView
 * changes the shared renderer and config and puts them right afterwards. The room and the zone's
 * name come through a replaceable seam object, whose default draws nothing and reports no zone.
 */
#include "ui/hud_map_view.h"

#include <cstdio>
#include <cstring>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/system/utf8.h"
#include "render/renderer_base.h"
#include "units/unit.h"

namespace ui {

namespace {
HudMapSeams gDefaultSeams;
// Not owned: an installed object must outlive its use here, or be replaced by passing null first.
HudMapSeams* gSeams = &gDefaultSeams;
constexpr float kQuarterTurns = 2.3561945f;  // 3 pi / 4
constexpr float kFieldOfView = 0.34906587f;  // 20 degrees
}  // namespace

HudMapSeams& hudMapSeams() { return *gSeams; }
void setHudMapSeams(HudMapSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }

std::u16string hudZoneLine() {
  std::u16string name;
  int32_t level = 0;
  if (!gSeams->currentZone(name, level)) return {};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, " - Level %ld", static_cast<long>(level) + 1);
  return name + platform::utf8ToUtf16(suffix);
}

void hudMapViewMatrix(const float position[3], float heading, float out[16]) {
  namespace dx = platform::d3dx;
  // Up is straight down the y axis, nearly the line of sight. The 0.001 offsets keep the two from
  // being parallel, which would leave the look-at matrix without a sideways axis.
  const dx::Vector3 eye{position[0] - 0.001f, position[1] + 160.0f, position[2] - 0.001f};
  const dx::Vector3 at{position[0], position[1], position[2]};
  const dx::Vector3 up{0.0f, -1.0f, 0.0f};
  dx::Matrix look, roll, view;
  dx::matrixLookAtLH(&look, &eye, &at, &up);
  dx::matrixRotationZ(&roll, heading + kQuarterTurns);
  dx::matrixMultiply(&view, &look, &roll);
  std::memcpy(out, &view, sizeof view);
}

void hudMapProjection(int32_t width, int32_t height, float out[16]) {
  namespace dx = platform::d3dx;
  dx::Matrix projection;
  // A zero or negative height gives a square aspect instead of a division by zero.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  dx::matrixPerspectiveFovLH(&projection, kFieldOfView, aspect, 0.01f, 10000.0f);
  std::memcpy(out, &projection, sizeof projection);
}

void drawHudMapView(const units::Unit& player, units::Unit* needle, const ControlRect& compass,
                    const int32_t viewport[4]) {
  namespace dx = platform::d3dx;
  render::RendererBase* r = render::gRenderer;
  if (!r) return;
  if (needle) {
    // The needle turns against the player's heading, a quarter of its size,
    // lifted into the compass's middle.
    dx::Matrix roll, scale, shift, model;
    dx::matrixRotationZ(&roll, 2.0f * 3.14159265f - player.unitYaw());
    dx::matrixScaling(&scale, 0.25f, 0.25f, 0.25f);
    dx::matrixTranslation(&shift, -0.13f, 0.65f, 0.0f);
    // The left factor applies first: turn, then shrink, then shift. The shift is therefore not
    // reduced by the 0.25 scale.
    dx::matrixMultiply(&model, &roll, &scale);
    dx::matrixMultiply(&model, &model, &shift);
    const int32_t rect[4] = {compass.left + 4, compass.top, compass.right - compass.left - 4,
                             compass.bottom - compass.top};
    needle->drawUnitView(false, rect, 0.5f, false, &model.m[0][0]);
  }
  core::ConfigTable& config = core::gConfig();
  const int32_t savedLighting = config.getConfigInt(cfg::kLightingModel);
  config.setConfigInt(cfg::kLightingModel, 0);
  r->drawKind = -1;
  r->interfaceDrawing = 0;
  render::Viewport saved;
  r->getViewport(&saved);
  // Copies, not references, because both matrices are overwritten below before they are needed
  // again.
  const platform::d3dx::Matrix savedView = r->viewMatrix, savedProjection = r->projectionMatrix;
  r->setViewport(static_cast<uint32_t>(viewport[0]), static_cast<uint32_t>(viewport[1]),
                 static_cast<uint32_t>(viewport[2]), static_cast<uint32_t>(viewport[3]), 0.0f, 1.0f, false);
  const float position[3] = {player.spawn.position.x, player.spawn.position.y, player.spawn.position.z};
  float view[16], projection[16];
  hudMapViewMatrix(position, player.unitYaw(), view);
  hudMapProjection(viewport[2], viewport[3], projection);
  r->setViewMatrix(view);
  std::memcpy(&r->projectionMatrix, projection, sizeof projection);
  hudMapSeams().drawPlayerRoomView(player);
  r->setViewMatrix(reinterpret_cast<const float*>(&savedView));
  r->projectionMatrix = savedProjection;
  r->applyViewport(saved, false);
  // These two are set to the interface's fixed values, not to saved ones, so the caller has to be
  // in interface drawing.
  r->drawKind = 6;
  r->interfaceDrawing = 1;
  config.setConfigInt(cfg::kLightingModel, savedLighting);
}

}  // namespace ui
