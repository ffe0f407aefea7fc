// The shader binding of every draw: the texture, the constant set chosen by
// the lighting model and the draw kind, and the values the set's shaders read.
#include <algorithm>

#include "core/config_table.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/light_set.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace render {

namespace d3dx = platform::d3dx;

namespace {

d3dx::Vector4 vec(const float* c) { return c ? d3dx::Vector4{c[0], c[1], c[2], c[3]} : d3dx::Vector4{}; }

// Reads 16 floats row by row, or gives the identity for null. In that case only the diagonal is
// written, so the other elements must start as zero.
d3dx::Matrix matrixOf(const float* m) {
  d3dx::Matrix out;
  if (m) {
    std::copy(m, m + 16, out.data());
  } else {
    for (int i = 0; i < 4; ++i) out.m[i][i] = 1.0f;
  }
  return out;
}

// The surface type that lighting model 0 draws with entitynoligh instead of entitydiffuse.
constexpr int32_t kSurfaceUnlit = 15;
constexpr int32_t kShaderKindSky = 1;

}  // namespace

// Prepares the device for one draw: it binds the texture, picks the constant set, sends matrices,
// colours and lights, and commits them. On false the caller must not draw. drawKind has to be set
// beforehand, because the choice of set depends on it.
bool D3D9Renderer::bindDrawShader(TextureHandle texture, const float* worldMatrix, const float* viewMatrixIn,
                                  const float* projectionMatrixIn, const float* sceneColourIn,
                                  const float* unitColourIn) {
  if (!bindTextureHandle(texture)) {
    logD3dFailure(D3dCallSite::BindDrawTexture);
    return false;
  }
  TextureRecord* record = textureAt(texture);
  if (!record) {
    logD3dFailure(D3dCallSite::BindDrawTextureRecord);
    return false;
  }
  const int32_t model = core::gConfig().getConfigInt(cfg::kLightingModel);
  const bool sky = record->shaderKind == kShaderKindSky;
  ShaderConstantSet* choice = currentShaderSet;
  // Becomes true when the set must be activated again, which also makes values that are otherwise
  // kept between draws go out anew.
  bool changed = false;
  switch (model) {
    // The draw kind decides first, and the surface type matters only to the kinds not listed: kind
    // 3 with surface type 15 gets entitynoligh, but kind 5 gets diffuse whatever its surface.
    case 0:
      choice = drawKind == 5                          ? static_cast<ShaderConstantSet*>(&diffuse)
               : drawKind == 9                        ? static_cast<ShaderConstantSet*>(&particle)
               : drawKind == 6                        ? static_cast<ShaderConstantSet*>(&nolight)
               : drawKind == 2                        ? static_cast<ShaderConstantSet*>(&playerdiffuse)
               : record->surfaceType == kSurfaceUnlit ? static_cast<ShaderConstantSet*>(&entitynoligh)
                                                      : static_cast<ShaderConstantSet*>(&entitydiffuse);
      break;
    case 1:
    case 2:
      // These models draw only in passes 0, 2 and 4. Apart from particles and kind 6 they keep the
      // current set, so that one must have been chosen before this call.
      if (lightPassSelector != 0 && lightPassSelector != 2 && lightPassSelector != 4) return false;
      if (drawKind == 9) {
        choice = &particle;
      } else if (drawKind == 6) {
        choice = &nolight;
      } else if (drawKind != 5 && drawKind != 2 && sky) {
        changed = true;
      }
      break;
    // Model 3 has no lighting at all, and the light code further down has no branch for it.
    case 3:
      choice = drawKind == 5 || drawKind == 6 ? static_cast<ShaderConstantSet*>(&nolight)
               : drawKind == 9                ? static_cast<ShaderConstantSet*>(&particle)
               : drawKind == 2                ? static_cast<ShaderConstantSet*>(&playernolight)
                                              : static_cast<ShaderConstantSet*>(&entitynoligh);
      break;
    default: return false;
  }
  if (choice != currentShaderSet) {
    currentShaderSet = choice;
    changed = true;
  }
  // Overrides whatever was chosen above, particles included, and activates the set on each such
  // draw.
  if (forceUnlit) {
    currentShaderSet = drawKind == 5 || drawKind == 6 ? static_cast<ShaderConstantSet*>(&nolight)
                       : drawKind == 2                ? static_cast<ShaderConstantSet*>(&playernolight)
                                                      : static_cast<ShaderConstantSet*>(&entitynoligh);
    changed = true;
  }
  ShaderConstantSet* set = currentShaderSet;
  // Reached when a model 1 or 2 draw keeps the current set and there is none yet.
  if (!set) {
    logD3dFailure(D3dCallSite::BindDrawNoSet);
    return false;
  }
  if (changed && !set->activateShaderSet()) return false;

  const d3dx::Matrix world = matrixOf(worldMatrix);
  const d3dx::Matrix view = matrixOf(viewMatrixIn);
  d3dx::Matrix worldView;
  // World comes first and view second, the order for row vectors.
  d3dx::matrixMultiply(&worldView, &world, &view);
  if (sky) worldView.m[3][3] = 1.0f;
  set->setWorldViewMatrix(worldView);
  set->setProjectionMatrix(matrixOf(projectionMatrixIn));

  const d3dx::Vector4 scene = vec(sceneColourIn);
  // The particle set gets neither colour. The scene colour goes out only with a fresh activation,
  // the unit colour with each draw.
  if (set != &particle) {
    if (changed) set->setSceneColor(scene);
    set->setUnitColor(vec(unitColourIn));
  }

  if (!forceUnlit && set != &nolight) {
    const float* textureEmissive = textureEmissiveColor(record);
    if (model == 0) {
      if (lightSet && set != &entitynoligh) {
        // The shader's arrays hold what it was compiled with; more would
        // overrun into other constants.
        const uint32_t n = std::min({lightSet->viewVertexLights.count, set->compiledLightCount, kViewLightCapacity});
        set->setLightCount(static_cast<int32_t>(n));
        // A count of zero has been sent by now, so the arrays can keep their old contents.
        if (n > 0) {
          set->setLightColors(lightSet->viewVertexLights.colours, n);
          set->setLightPositions(lightSet->viewVertexLights.positions, n);
        }
      }
      const float* e = emissiveOverride ? overrideEmissiveColour : textureEmissive;
      // Adds two colours, each scaled by its own fourth component. An emissive red of 0.5 at
      // strength 0.5 and a scene red of 0.4 at strength 1 give 0.65. The scene part is the
      // renderer's member, not the sceneColourIn argument.
      set->setEmissiveColor({e[0] * e[3] + sceneColour[0] * sceneColour[3],
                             e[1] * e[3] + sceneColour[1] * sceneColour[3],
                             e[2] * e[3] + sceneColour[2] * sceneColour[3], 1.0f});
    } else if (model == 1 || model == 2) {
      set->setWorldMatrix(world);
      // Lights and tints are sent only after an activation or when lightingSet asks for it; other
      // draws reuse what the set already has.
      if (lightingSet || changed) {
        set->setPixelMatrix(pixelMatrix);
        set->setPixelVector2(vec(tintA));
        set->setPixelVector1(vec(tintB));
        if (lightSet) {
          // At most two lights are handled per pixel; the vertex lights have a separate count.
          const uint32_t pixel = std::min(lightSet->viewPixelLights.count, 2u);
          set->setPixelLightCount(static_cast<int32_t>(pixel));
          if (pixel > 0) {
            set->setPixelLightPositions(lightSet->viewPixelLights.positions, pixel);
            set->setPixelLightColors(lightSet->viewPixelLights.colours, pixel);
          }
          // With 20 lights in view and a set compiled for 8, 8 are sent.
          const uint32_t n = std::min({lightSet->viewVertexLights.count, 16u, set->compiledLightCount});
          set->setLightCount(static_cast<int32_t>(n));
          if (n > 0) {
            set->setLightPositions(lightSet->viewVertexLights.positions, n);
            set->setLightColors(lightSet->viewVertexLights.colours, n);
          }
        }
      }
      const float* u = unitHighlight ? unitTint : textureEmissive;
      // Comes after the light block so that this zero replaces the count sent there: highlighted
      // units and emissive textures get no pixel lights.
      if (unitHighlight || record->emissive) {
        set->setPixelLightCount(0);
        lightingSet = 1;
      }
      set->setEmissiveColor({sceneColour[0] * sceneColour[3] + u[0] * u[3],
                             sceneColour[1] * sceneColour[3] + u[1] * u[3],
                             sceneColour[2] * sceneColour[3] + u[2] * u[3], 1.0f});
      // These belong to the texture, so they go out with each draw, even when the set stays the
      // same.
      set->setPhongExponent(record->phongExponent);
      set->setPhongCoefficient(record->phongCoefficient);
      set->setReflectivity(record->reflectivity);
      set->setFogColor(vec(fogColour));
      set->setFogInvMultiplier(fogInverseMultiplier);
    }
  }
  // Comes after all the setters, so that the commit covers every value of this draw.
  set->commitShaderConstants();
  // Cleared only on success; a draw refused earlier leaves the request standing for the next one.
  lightingSet = 0;
  return true;
}

}  // namespace render
