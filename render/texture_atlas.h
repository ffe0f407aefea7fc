#pragma once
// Picking tiles out of atlas textures for room surfaces: random cells
// (mirrored and turned where the texture allows), Wang tiles whose edges
// agree, random tones, and the metres-to-texture mapping of a surface.
// Every random draw goes to the channel the caller names, so a room build
// replays exactly from its seed.
#include <cstdint>

#include "core/math_types.h"

namespace render {

struct TextureRecord;

struct TexCoord {
  float u = 0.0f, v = 0.0f;
};

// Orientation codes: quarter turns 0-3, plus this when mirrored.
inline constexpr uint32_t kAtlasMirrored = 8;

// One cell of an n x m atlas; returns the orientation code. The first draw
// is always made, even for a single cell.
uint32_t randomAtlasCell(int32_t across, int32_t down, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d,
                         uint32_t channel, uint8_t mayTurn, uint8_t mayMirror, uint8_t secondMayTurn);
uint32_t randomTextureCell(TextureRecord* record, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d, uint32_t channel);
uint32_t randomDirtCell(TextureRecord* record, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d, uint32_t channel);

// Edge colours packed as e0 << 24 | e1 << 16 | e2 << 8 | e3.
inline constexpr uint32_t packWangCode(uint32_t e0, uint32_t e1, uint32_t e2, uint32_t e3) {
  return (e0 << 24) | ((e1 & 0xFF) << 16) | ((e2 & 0xFF) << 8) | (e3 & 0xFF);
}
inline constexpr uint32_t kWangTileCount = 12;
// The packed code of tile k of the 4 x 3 atlas.
uint32_t wangTileCode(uint32_t tile);
// Changes the code to the nearest one the atlas has, keeping e0 and e3.
void chooseWangTile(uint32_t& code);
// The corners of the tile with exactly that code; false (corners untouched) when none has it.
bool wangTileUVs(uint32_t code, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d);

core::Color4& randomToneColor(TextureRecord* record, uint32_t channel, float strength, core::Color4& out);
core::Color4& randomAverageTone(TextureRecord* record, float amplitude, core::Color4& out, uint32_t channel);

// A texture coordinate is offset + scale * the surface coordinate in metres.
void textureUvMapping(TextureRecord* record, float uOrigin, float uLength, float vOrigin, float vLength, float& uOffset,
                      float& uScale, float& vOffset, float& vScale);

}  // namespace render
