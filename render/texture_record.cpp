#include "render/texture_record.h"

#include "core/config_table.h"
#include "render/renderer_base.h"

namespace render {

namespace {

DeviceTextureId frameOf(TextureRecord* record, int kind, DeviceTextureId unnumbered) {
  if (record->frameCounts[kind] == 0) return unnumbered;
  const core::IdArray& frames = record->frameLists[kind];
  const int32_t frame = record->currentFrames[kind];
  if (frame < 0 || static_cast<uint32_t>(frame) >= frames.count) return unnumbered;
  return frames.items[frame];
}

template <class T>
T loaded(TextureRecord* record, T TextureRecord::*field) {
  ensureTextureLoaded(record);
  return record->*field;
}

}  // namespace

const float* textureAverageColor(TextureRecord* record) {
  ensureTextureLoaded(record);
  return record->averageColour;
}
const float* textureCornerShade(TextureRecord* record) {
  ensureTextureLoaded(record);
  return record->cornerShade;
}
int32_t textureAlphaMode(TextureRecord* record) { return loaded(record, &TextureRecord::alphaMode); }
float textureUMeters(TextureRecord* record) { return loaded(record, &TextureRecord::metersU); }
float textureVMeters(TextureRecord* record) { return loaded(record, &TextureRecord::metersV); }
int32_t textureUPack(TextureRecord* record) { return loaded(record, &TextureRecord::cellsAcross); }
int32_t textureVPack(TextureRecord* record) { return loaded(record, &TextureRecord::cellsDown); }
int32_t textureUSnap(TextureRecord* record) { return loaded(record, &TextureRecord::snapU); }
int32_t textureVSnap(TextureRecord* record) { return loaded(record, &TextureRecord::snapV); }
float dirtUMeters(TextureRecord* record) { return loaded(record, &TextureRecord::dirtMetersU); }
float dirtVMeters(TextureRecord* record) { return loaded(record, &TextureRecord::dirtMetersV); }
int32_t dirtUSnap(TextureRecord* record) { return loaded(record, &TextureRecord::dirtSnapU); }
int32_t dirtVSnap(TextureRecord* record) { return loaded(record, &TextureRecord::dirtSnapV); }

DeviceTextureId currentFrameTexture(TextureRecord* record) {
  ensureTextureLoaded(record);
  return frameOf(record, 0, record->imageTexture);
}

DeviceTextureId currentNormalTexture(TextureRecord* record) {
  ensureTextureLoaded(record);
  return frameOf(record, 1, record->normalTexture);
}

DeviceTextureId currentGlossTexture(TextureRecord* record) {
  ensureTextureLoaded(record);
  if (record->interface || record->plainLayer) return -1;
  return frameOf(record, 2, record->glossTexture);
}

DeviceTextureId dirtTexture(TextureRecord* record) { return loaded(record, &TextureRecord::dirtTexture); }

const float* textureEmissiveColor(TextureRecord* record) {
  ensureTextureLoaded(record);
  const int32_t model = core::gConfig().getConfigInt(cfg::kLightingModel);
  return model == 1 || model == 2 ? record->hdrEmissiveColour : record->emissiveColour;
}

bool bindTextureRecord(TextureRecord* record) { return gRenderer && gRenderer->bindTexture(record); }

}  // namespace render
