// Texture binding (stage 0 with the blend, alpha-test and sampler states of
// the record) and the gamma ramp.
#include <algorithm>
#include <cmath>

#include "core/config_table.h"
#include "core/ptr_array.h"
#include "render/client_pass_flags.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/texture_record.h"

namespace render {

using namespace platform::d3d9;

namespace {

// Holds pointers to the client's own variables, so the accessors below see their current values
// without another call to setClientPassFlags. The variables must outlive their use here; a null
// pointer reads as false or 0.
ClientPassFlags gPassFlags;

// Mid grey on the 0 to 255 scale, by gamma level.
constexpr int32_t kGammaMidGrey[17] = {1, 27, 54, 84, 115, 141, 167, 190, 204, 216, 224, 234, 240, 245, 250, 252, 254};
// Must match the length of the table above. The upper bound of 16 in applyGamma's clamp depends on
// it too.
constexpr uint32_t kGammaLevels = 17;

}  // namespace

void setClientPassFlags(ClientPassFlags flags) { gPassFlags = flags; }
bool clientRoomPrepass() { return gPassFlags.roomPrepass && *gPassFlags.roomPrepass; }
bool clientDrawingInterface() { return gPassFlags.drawingInterface && *gPassFlags.drawingInterface; }
float clientGameTime() { return gPassFlags.gameTime ? *gPassFlags.gameTime : 0.0f; }

// Sets the blend and sampler states first and looks up the device texture last, so a false return
// for a missing texture leaves the new states in force with the earlier texture still on stage 0.
// A null record changes nothing.
bool D3D9Renderer::bindTexture(TextureRecord* texture) {
  if (!texture) return false;
  int32_t mode = textureAlphaMode(texture);
  // A record whose info file named no alpha mode draws as "none" rather
  // than with whatever blending the previous draw left behind.
  if (mode == 0) mode = 1;
  switch (mode) {
    case 1:
      setRenderState(D3DRS_ALPHATESTENABLE, 0);
      setRenderState(D3DRS_ALPHABLENDENABLE, 0);
      setRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      setRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
      setRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
      break;
    case 2:
      setRenderState(D3DRS_ALPHABLENDENABLE, 0);
      setRenderState(D3DRS_ALPHATESTENABLE, 1);
      // Reference 1 with greater-or-equal drops just the pixels whose alpha is 0 and writes the
      // others unblended.
      setRenderState(D3DRS_ALPHAREF, 1);
      setRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
      setRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      setRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
      break;
    case 3:
      setRenderState(D3DRS_ALPHATESTENABLE, 0);
      setRenderState(D3DRS_ALPHABLENDENABLE, 1);
      setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      setRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
      setRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
      setRenderState(D3DRS_ALPHAREF, 0);
      break;
    case 5:
      setRenderState(D3DRS_ALPHATESTENABLE, 1);
      // Pixels with alpha 0 are rejected before blending; the rest blend by their alpha as in mode
      // 3.
      setRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
      setRenderState(D3DRS_ALPHAREF, 0);
      setRenderState(D3DRS_ALPHABLENDENABLE, 1);
      setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      break;
    case 4:
    case 6:
    case 7:
    case 8:
    case 9: {
      struct Row {
        uint32_t source, destination, operation;
      };
      // Indexed by mode - 4, so the unused row for 5 has to stay to keep 6 to 9 in place. Modes 6
      // and 7 multiply what is already drawn by the source colour or alpha, 8 adds the source
      // multiplied by itself, and 9 subtracts the source from the target.
      static constexpr Row kRows[] = {
          {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD},          // 4 add
          {0, 0, 0},                                             // 5, above
          {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD},    // 6
          {D3DBLEND_ZERO, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD},    // 7
          {D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD},     // 8 add2
          {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},  // 9
      };
      const Row& row = kRows[mode - 4];
      setRenderState(D3DRS_ALPHABLENDENABLE, 1);
      setRenderState(D3DRS_SRCBLEND, row.source);
      setRenderState(D3DRS_DESTBLEND, row.destination);
      setRenderState(D3DRS_BLENDOP, row.operation);
      break;
    }
    default: break;
  }

  const DeviceTextureId id = currentFrameTexture(texture);
  // Stands before the read of generated below, which decides between the two sampler sets.
  ensureTextureLoaded(texture);

  const uint32_t maxAnisotropy = deviceCaps.maxAnisotropy;
  if (texture->generated) {
    // Generated textures are sampled texel by texel and clamped, so neither filtering nor wrapping
    // mixes in neighbouring or opposite texels.
    setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    setSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    if (maxAnisotropy > 1) setSamplerState(0, D3DSAMP_MAXANISOTROPY, 1);
    setSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    setSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  } else {
    setSamplerState(0, D3DSAMP_MINFILTER, maxAnisotropy > 1 ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR);
    setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    setSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // Capped at 3 however much the device offers: a limit of 16 gives 3, a limit of 2 stays 2. The
    // state is left alone on devices without anisotropy.
    if (maxAnisotropy > 1) setSamplerState(0, D3DSAMP_MAXANISOTROPY, std::min(maxAnisotropy, 3u));
    setSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    setSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  }
  const int32_t model = core::gConfig().getConfigInt(cfg::kLightingModel);
  // The sampler converts sRGB texels to linear values for lighting models 1 and 2 only.
  // beginDepthPrepass stores model 3, so binds made before beginColorPass restores the model get
  // no conversion.
  const bool srgb = (model == 1 || model == 2) && !clientRoomPrepass() && !clientDrawingInterface();
  setSamplerState(0, D3DSAMP_SRGBTEXTURE, srgb ? 1 : 0);

  // An id of -1 stands for no texture: the stage is cleared and the bind counts as a success.
  // Other negative ids are rejected as missing below.
  if (id == -1) {
    if (device) device->setTexture(0, nullptr);
    return true;
  }
  const DeviceTextureRecord* record = core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id));
  if (id < 0 || !record) {
    logD3dFailure(D3dCallSite::BindTextureMissing);
    return false;
  }
  if (device) device->setTexture(0, record->texture);
  return true;
}

// Builds a power curve through the level's mid grey and hands it to the device. The two early
// returns come before the level is checked, so in those cases a bad level is not reset in the
// configuration either.
void D3D9Renderer::applyGamma(uint32_t level) {
  auto& config = core::gConfig();
  if (config.getConfigInt(cfg::kLightingModel) == 2) return;
  if ((deviceCaps.caps2 & D3DCAPS2_FULLSCREENGAMMA) && config.getConfigInt(cfg::kWindow) != 0) return;
  if (level >= kGammaLevels) {
    config.resetConfigToDefault(cfg::kGammaLevel);
    // The default is clamped as well, since it indexes the table next.
    level = static_cast<uint32_t>(std::clamp(config.getConfigInt(cfg::kGammaLevel), 0, 16));
  }
  // Solves 0.5^e = grey / 255, so half input comes out at the table's grey. Level 5 has 141,
  // giving an e of about 0.85 and a brighter picture; level 4 has 115, about 1.15 and darker.
  // Entries must lie strictly between 0 and 255, as 0 has no logarithm and 255 would give a flat
  // curve.
  const double e = std::log(kGammaMidGrey[level] / 255.0) / std::log(0.5);
  for (uint32_t i = 0; i < 256; ++i) {
    // Since e is positive, black stays 0 and i = 255 reaches 65535 at every level.
    const auto v = static_cast<uint16_t>(std::trunc(65535.0 * std::pow(i / 255.0, e)));
    gammaRamp.red[i] = gammaRamp.green[i] = gammaRamp.blue[i] = v;
  }
  // The ramp is kept in the member even when there is no device to receive it.
  if (device) device->setGammaRamp(0, D3DSGR_NO_CALIBRATION, &gammaRamp);
}

}  // namespace render
