/*
 * Turns a texture's layout settings into corner coordinates, tints and surface mappings. The
 * random-cell functions load the record, take its cell counts and permissions, and let
 * randomAtlasCell pick a cell and permute its corners. Wang tiles take two steps: chooseWangTile
 * bends a wanted code to one in the table, then wangTileUVs looks that code up and yields its
 * corners. The number and order of random draws are part of the behaviour, since an added or
 * skipped draw shifts what later calls on the same channel receive.
 */
#include "render/texture_atlas.h"

#include <cmath>

#include "core/colour.h"
#include "core/random_channels.h"
#include "render/texture_record.h"

namespace render {

namespace {

constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

struct WangTile {
  uint8_t e0, e1, e2, e3;
};

// Tile k lies in column k % 4, row k / 4 of the atlas.
constexpr WangTile kWangTiles[kWangTileCount] = {
    {0, 3, 1, 2}, {1, 3, 0, 2}, {0, 2, 0, 3}, {1, 0, 1, 3}, {0, 3, 1, 0}, {1, 2, 0, 0},
    {0, 0, 1, 2}, {0, 0, 0, 2}, {1, 0, 0, 3}, {0, 2, 1, 3}, {1, 2, 1, 0}, {1, 3, 0, 0},
};
// Row r spans entries r and r + 1, so neighbouring rows share exactly the same edge value and the
// last row ends at 1.
constexpr float kRowEdges[4] = {0.0f, kThird, kTwoThirds, 1.0f};

int findWangTile(uint32_t code) {
  for (uint32_t k = 0; k < kWangTileCount; ++k)
    if (wangTileCode(k) == code) return static_cast<int>(k);
  return -1;
}

// Corners come in row order, not around the outline: a and b share vLo, c and d share vHi. Passing
// uHi and uLo swapped mirrors the cell.
void cellCorners(float uLo, float uHi, float vLo, float vHi, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d) {
  a = {uLo, vLo};
  b = {uHi, vLo};
  c = {uLo, vHi};
  d = {uHi, vHi};
}

}  // namespace

uint32_t randomAtlasCell(int32_t across, int32_t down, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d,
                         uint32_t channel, uint8_t mayTurn, uint8_t mayMirror, uint8_t secondMayTurn) {
  core::RandomChannels& random = core::gRandomChannels();
  // Drawn before the cell is picked and even when mirroring is not allowed, so the flag does not
  // change how many numbers the channel gives out.
  const float mirrorDraw = random.randomUniform(channel);
  float uLo = 0.0f, uHi = 1.0f, vLo = 0.0f, vHi = 1.0f;
  if (across > 1) {
    const int32_t i = random.randomInt(channel, 0, across - 1);
    // With 4 cells across and i = 2, u runs from 0.5 to 0.75.
    uLo = static_cast<float>(i) / static_cast<float>(across);
    uHi = static_cast<float>(i + 1) / static_cast<float>(across);
  }
  if (down > 1) {
    const int32_t j = random.randomInt(channel, 0, down - 1);
    vLo = static_cast<float>(j) / static_cast<float>(down);
    vHi = static_cast<float>(j + 1) / static_cast<float>(down);
  }
  uint32_t code = 0;
  if (mayMirror && mirrorDraw >= 0.5f) {
    cellCorners(uHi, uLo, vLo, vHi, a, b, c, d);
    code = kAtlasMirrored;
  } else {
    cellCorners(uLo, uHi, vLo, vHi, a, b, c, d);
  }
  // Both permissions are needed. Without them the turn draw is skipped, so the channel advances
  // one step less.
  if (mayTurn && secondMayTurn) {
    const float r = random.randomUniform(channel);
    const TexCoord oa = a, ob = b, oc = c, od = d;
    // The turn permutes the corners already mirrored above, so mirror comes first, then turn.
    // Codes 1 and 3 undo each other and 2 is the half turn; a mirrored cell with r = 0.6 returns 8
    // + 2 = 10.
    if (r >= 0.75f) {
      a = oc, b = oa, c = od, d = ob;
      code += 3;
    } else if (r >= 0.5f) {
      a = od, b = oc, c = ob, d = oa;
      code += 2;
    } else if (r >= 0.25f) {
      a = ob, b = od, c = oa, d = oc;
      code += 1;
    }
  }
  return code;
}

uint32_t randomTextureCell(TextureRecord* record, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d,
                           uint32_t channel) {
  ensureTextureLoaded(record);
  // Turning a cell only keeps its shape when the cells are square.
  return randomAtlasCell(record->cellsAcross, record->cellsDown, a, b, c, d, channel, record->squareCells,
                         record->doNotFlip ? 0 : 1, record->doNotRotate ? 0 : 1);
}

uint32_t randomDirtCell(TextureRecord* record, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d, uint32_t channel) {
  ensureTextureLoaded(record);
  // The three zeros forbid turning and mirroring, so the returned code is 0, though the mirror
  // draw is still consumed.
  return randomAtlasCell(record->dirtCellsAcross, record->dirtCellsDown, a, b, c, d, channel, 0, 0, 0);
}

uint32_t wangTileCode(uint32_t tile) {
  // No tile in the table has code 0, so this result cannot be mistaken for a real tile.
  if (tile >= kWangTileCount) return 0;
  const WangTile& t = kWangTiles[tile];
  return packWangCode(t.e0, t.e1, t.e2, t.e3);
}

void chooseWangTile(uint32_t& code) {
  // A code the atlas already has is left as it is. Otherwise the passes below give up e2 first,
  // then e1, then both, and the first match in table order wins. Edges 0,3,0,2 become 0,3,1,2 in
  // the first pass. If no tile has the wanted e0 and e3, the code stays unchanged and wangTileUVs
  // will return false for it.
  if (findWangTile(code) >= 0) return;
  const uint32_t e0 = code >> 24, e1 = (code >> 16) & 0xFF, e2 = (code >> 8) & 0xFF, e3 = code & 0xFF;
  for (const WangTile& t : kWangTiles)
    if (t.e0 == e0 && t.e1 == e1 && t.e3 == e3) return void(code = packWangCode(e0, e1, t.e2, e3));
  for (const WangTile& t : kWangTiles)
    if (t.e0 == e0 && t.e2 == e2 && t.e3 == e3) return void(code = packWangCode(e0, t.e1, e2, e3));
  for (const WangTile& t : kWangTiles)
    if (t.e0 == e0 && t.e3 == e3) return void(code = packWangCode(e0, t.e1, t.e2, e3));
}

bool wangTileUVs(uint32_t code, TexCoord& a, TexCoord& b, TexCoord& c, TexCoord& d) {
  const int tile = findWangTile(code);
  if (tile < 0) return false;
  // Tile 6 is column 2, row 1: u from 0.5 to 0.75, v from one third to two thirds.
  const float uLo = static_cast<float>(tile % 4) * 0.25f;
  const int row = tile / 4;
  cellCorners(uLo, uLo + 0.25f, kRowEdges[row], kRowEdges[row + 1], a, b, c, d);
  return true;
}

core::Color4& randomToneColor(TextureRecord* record, uint32_t channel, float strength, core::Color4& out) {
  ensureTextureLoaded(record);
  // Leaves before any draw, unlike randomAverageTone, so this flag changes how far the channel
  // advances: ten draws or none.
  if (record->noRandomTone) return out = core::Color4{1.0f, 1.0f, 1.0f, 1.0f};
  core::RandomChannels& random = core::gRandomChannels();
  float mean[3];
  for (float& m : mean) {
    const float x = random.randomUniform(channel);
    const float y = random.randomUniform(channel);
    const float z = random.randomUniform(channel);
    // The mean of three draws gathers around the middle, so strong tints in one component are
    // rarer than with a single draw.
    m = (x + y + z) / 3.0f;
  }
  const float r = random.randomUniform(channel);
  // One shared factor darkens the three components together. With strength 0.1 and every draw 0.5,
  // t is 0.85 and each component 0.85 * 0.95 = 0.8075.
  const float t = 1.0f - 3.0f * r * strength;
  out = core::Color4{t * (1.0f - strength * mean[0]), t * (1.0f - strength * mean[1]), t * (1.0f - strength * mean[2]),
                     0.0f};
  return core::clampColour(out);
}

core::Color4& randomAverageTone(TextureRecord* record, float amplitude, core::Color4& out, uint32_t channel) {
  ensureTextureLoaded(record);
  core::RandomChannels& random = core::gRandomChannels();
  // The three draws precede the flag test, so the channel advances equally whether or not the
  // texture takes a tone.
  const float r1 = random.randomUniform(channel);
  const float r2 = random.randomUniform(channel);
  const float r3 = random.randomUniform(channel);
  if (record->noRandomTone) return out = core::Color4{1.0f, 1.0f, 1.0f, 1.0f};
  const float* average = record->averageColour;
  // A draw of 0.5 leaves the average as it is; 0.75 with amplitude 0.2 adds 0.1.
  out = core::Color4{average[0] + (2.0f * r1 - 1.0f) * amplitude, average[1] + (2.0f * r2 - 1.0f) * amplitude,
                     average[2] + (2.0f * r3 - 1.0f) * amplitude, 1.0f};
  return core::clampColour(out);
}

namespace {

void axisMapping(bool snap, float meters, float origin, float length, float& offset, float& scale) {
  if (!snap) {
    scale = 1.0f / meters;
    offset = origin / meters;
  } else {
    offset = 0.0f;
    // Rounds to a whole number of repeats over the length, so the texture ends on its own edge:
    // length 5 at 2 metres gives floor(3.0) = 3 repeats and a scale of 0.6. A size of almost zero
    // means one repeat. The length must not be zero.
    scale = meters <= 0.0001f ? 1.0f / length : std::floor(length / meters + 0.5f) / length;
  }
}

}  // namespace

void textureUvMapping(TextureRecord* record, float uOrigin, float uLength, float vOrigin, float vLength, float& uOffset,
                      float& uScale, float& vOffset, float& vScale) {
  ensureTextureLoaded(record);
  axisMapping(record->snapU != 0, record->metersU, uOrigin, uLength, uOffset, uScale);
  axisMapping(record->snapV != 0, record->metersV, vOrigin, vLength, vOffset, vScale);
  // Texture v runs down the image while surface v runs up.
  vOffset = -vOffset;
  vScale = -vScale;
}

}  // namespace render
