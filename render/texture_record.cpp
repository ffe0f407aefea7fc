/*
 * Answers queries about a record's colour, alpha mode and current image, calling
 * ensureTextureLoaded before reading; the record must not be null.
 */
#include "render/texture_record.h"

namespace render {

void ensureTextureLoaded(TextureRecord*) {}

const float* textureAverageColor(TextureRecord* record) {
  ensureTextureLoaded(record);
  return record->averageColour;
}

int32_t textureAlphaMode(TextureRecord* record) {
  ensureTextureLoaded(record);
  return record->alphaMode;
}

DeviceTextureId currentFrameTexture(TextureRecord* record) {
  ensureTextureLoaded(record);
  if (record->frameCounts[0] == 0) return record->imageTexture;
  const core::IdArray& frames = record->frameLists[0];
  const int32_t frame = record->currentFrames[0];
  // Missing frame files shorten the list: frame 3 with 3 entries falls back to the main image.
  if (frame < 0 || static_cast<uint32_t>(frame) >= frames.count) return record->imageTexture;
  return frames.items[frame];
}

}  // namespace render
