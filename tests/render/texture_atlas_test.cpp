/*
 * Checks how texture cells, tile codes, tone colours and UV mappings are worked out, including how
 * many random numbers each choice uses up. Two random channels are seeded alike: the code under
 * test draws from one, and the test replays the same draws from the other to compute the expected
 * result. This works only while both sides draw in the same order, so the order of draws is part
 * of what is checked. The Wang tile and UV mapping tests use no random channel and compare against
 * fixed tables.
 */
#include "render/texture_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/random_channels.h"
#include "render/texture_record.h"

namespace render {
namespace {

constexpr uint32_t kChannel = core::kRandomTerrain;
constexpr uint32_t kReplay = core::kRandomWorld;  // seeded alike, drawn by the test

// Upright corners are A at low u and v, B at high u, C at high v and D at both high edges.
struct Corners {
  TexCoord a, b, c, d;
};

void expectCorner(const TexCoord& got, float u, float v, const char* which) {
  EXPECT_FLOAT_EQ(got.u, u) << which;
  EXPECT_FLOAT_EQ(got.v, v) << which;
}

// The record is new for each test, but the random channels are global, so a test that counts or
// replays draws has to call seed() first.
class TextureAtlasTest : public ::testing::Test {
 protected:
  // Both channels are cleared and then started with the same arguments, so their sequences match
  // draw for draw. The exact counts expected from draws() rely on the count starting over here.
  void seed(uint32_t s) {
    for (uint32_t channel : {kChannel, kReplay}) {
      core::gRandomChannels().clearRandomChannel(channel);
      core::gRandomChannels().initRandomChannel(channel, s, 0, 0);
    }
  }
  uint32_t draws() const { return core::gRandomChannels().channelRecord(kChannel)->drawCount; }
  // A record with no name is never loaded from files.
  TextureRecord record;
};

TEST_F(TextureAtlasTest, SingleCellStillDrawsOnceAndStaysUpright) {
  seed(77);
  // A single column, a single row and a forbidden turn leave nothing to choose and cost no draw.
  // What remains is the mirror draw, which is made even when its result is not used.
  record.cellsAcross = 1, record.cellsDown = 1;
  record.squareCells = 0;  // non-square image, default flags: no flip, rotation allowed
  Corners k;
  EXPECT_EQ(randomTextureCell(&record, k.a, k.b, k.c, k.d, kChannel), 0u);
  expectCorner(k.a, 0, 0, "A");
  expectCorner(k.b, 1, 0, "B");
  expectCorner(k.c, 0, 1, "C");
  expectCorner(k.d, 1, 1, "D");
  EXPECT_EQ(draws(), 1u);
}

// The returned code holds the quarter turns in its low two bits and the mirror as 8. Codes 0 to 3
// and 8 to 11 can occur, so rows 4 to 7 of the table stay empty as placeholders that keep the
// index equal to the code.
TEST_F(TextureAtlasTest, CellsFollowTheChannelAndEveryOrientationKeepsTheCell) {
  // Each orientation as (u, v) of A, B, C, D, 0 standing for the cell's low
  // edge and 1 for its high edge.
  const int shapes[16][8] = {
      {0, 0, 1, 0, 0, 1, 1, 1},
      {1, 0, 1, 1, 0, 0, 0, 1},
      {1, 1, 0, 1, 1, 0, 0, 0},
      {0, 1, 0, 0, 1, 1, 1, 0},
      {},
      {},
      {},
      {},
      {1, 0, 0, 0, 1, 1, 0, 1},
      {0, 0, 0, 1, 1, 0, 1, 1},
      {0, 1, 1, 1, 0, 0, 1, 0},
      {1, 1, 1, 0, 0, 1, 0, 0},
  };
  std::set<uint32_t> seen;
  core::RandomChannels& random = core::gRandomChannels();
  for (uint32_t s = 1; s <= 200; ++s) {
    seed(s * 2654435761u);  // small neighbouring seeds start alike
    Corners k;
    const uint32_t code = randomAtlasCell(4, 2, k.a, k.b, k.c, k.d, kChannel, 1, 1, 1);
    // The replay must keep this order: mirror, column, row, turn. A first draw of 0.7 mirrors and
    // a last draw of 0.6 means two turns, so the code is 8 + 2 = 10.
    const bool mirrored = random.randomUniform(kReplay) >= 0.5f;
    const int i = random.randomInt(kReplay, 0, 3);
    const int j = random.randomInt(kReplay, 0, 1);
    const float r = random.randomUniform(kReplay);
    const uint32_t turn = r < 0.25f ? 0 : r < 0.5f ? 1 : r < 0.75f ? 2 : 3;
    ASSERT_EQ(code, (mirrored ? 8u : 0u) + turn) << "seed " << s;
    ASSERT_EQ(draws(), 4u);
    // Column 3 of 4 and row 1 of 2 give u edges 0.75 and 1 and v edges 0.5 and 1. Under code 1
    // corner A is (1, 0) in the table, hence u 1 and v 0.5.
    const float u[2] = {i / 4.0f, (i + 1) / 4.0f}, v[2] = {j / 2.0f, (j + 1) / 2.0f};
    const int* shape = shapes[code];
    expectCorner(k.a, u[shape[0]], v[shape[1]], "A");
    expectCorner(k.b, u[shape[2]], v[shape[3]], "B");
    expectCorner(k.c, u[shape[4]], v[shape[5]], "C");
    expectCorner(k.d, u[shape[6]], v[shape[7]], "D");
    seen.insert(code);
  }
  // Two mirror states times four turns; all of them must turn up within the 200 seeds.
  EXPECT_EQ(seen.size(), 8u);
}

TEST_F(TextureAtlasTest, RecordFlagsDecideMirrorAndTurn) {
  record.cellsAcross = 2, record.cellsDown = 2;
  record.dirtCellsAcross = 3, record.dirtCellsDown = 1;
  for (uint32_t s = 1; s <= 60; ++s) {
    Corners k;
    seed(s);
    // With flipping forbidden the mirror draw is still spent, so the column, row and turn keep
    // their places in the sequence.
    record.squareCells = 1, record.doNotFlip = 1, record.doNotRotate = 0;
    EXPECT_EQ(randomTextureCell(&record, k.a, k.b, k.c, k.d, kChannel) & kAtlasMirrored, 0u);
    EXPECT_EQ(draws(), 4u);  // mirror draw, column, row, turn
    seed(s);
    record.squareCells = 0, record.doNotFlip = 0;
    EXPECT_LT(randomTextureCell(&record, k.a, k.b, k.c, k.d, kChannel) & 3u, 1u);
    EXPECT_EQ(draws(), 3u);  // no turn draw for non-square cells
    seed(s);
    // doNotFlip is still 0 from the step before, so the mirror bit may be set here and only the
    // turn bits are checked.
    record.squareCells = 1, record.doNotRotate = 1;
    EXPECT_EQ(randomTextureCell(&record, k.a, k.b, k.c, k.d, kChannel) & 3u, 0u);
    seed(s);
    EXPECT_EQ(randomDirtCell(&record, k.a, k.b, k.c, k.d, kChannel), 0u);
    EXPECT_EQ(draws(), 2u);  // dirt: three columns, one row, never turned
    EXPECT_LT(k.a.u, k.b.u);
    EXPECT_FLOAT_EQ(k.b.u - k.a.u, 1.0f / 3.0f);
  }
}

// The first and last edges are kept whenever a tile has both. Among such tiles a match of the
// second edge counts before one of the third, and with neither the first fitting tile wins. If no
// tile fits, the code stays as it was.
TEST(WangTiles, ChoicesKeepTheOuterEdgesAndPreferTheFirstMatch) {
  struct Case {
    uint32_t in[4], out[4];
  } cases[] = {
      {{0, 3, 1, 2}, {0, 3, 1, 2}},  // tile 0 itself
      {{1, 0, 1, 3}, {1, 0, 1, 3}},  // tile 3 itself
      {{0, 3, 0, 2}, {0, 3, 1, 2}},  // e0, e1, e3 match tile 0
      {{0, 1, 0, 3}, {0, 2, 0, 3}},  // no e1 of 1: e0, e2, e3 match tile 2
      {{1, 1, 1, 2}, {1, 3, 0, 2}},  // only e0 and e3 match: tile 1
      {{1, 1, 1, 1}, {1, 1, 1, 1}},  // nothing has e0 1 and e3 1
  };
  for (const Case& c : cases) {
    uint32_t code = packWangCode(c.in[0], c.in[1], c.in[2], c.in[3]);
    chooseWangTile(code);
    EXPECT_EQ(code, packWangCode(c.out[0], c.out[1], c.out[2], c.out[3])) << c.in[0] << c.in[1] << c.in[2] << c.in[3];
  }
  // The table above packs both sides with the same function, so this line alone fixes the layout:
  // one byte per edge, the first in the highest byte.
  EXPECT_EQ(packWangCode(1, 3, 0, 2), 0x01030002u);
}

TEST(WangTiles, CornersAreTheTilesCellWithExactThirds) {
  TexCoord a, b, c, d;
  // Cells lie in four columns and three rows. Tile 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so it
  // starts at u 0.25 and v 1/3.
  ASSERT_TRUE(wangTileUVs(packWangCode(1, 2, 0, 0), a, b, c, d));  // tile 5
  const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
  EXPECT_EQ(a.u, 0.25f);
  EXPECT_EQ(a.v, third);
  EXPECT_EQ(b.u, 0.5f);
  EXPECT_EQ(b.v, third);
  EXPECT_EQ(c.u, 0.25f);
  EXPECT_EQ(c.v, twoThirds);
  EXPECT_EQ(d.u, 0.5f);
  EXPECT_EQ(d.v, twoThirds);
  ASSERT_TRUE(wangTileUVs(packWangCode(1, 3, 0, 0), a, b, c, d));  // tile 11, the last cell
  EXPECT_EQ(a.u, 0.75f);
  EXPECT_EQ(a.v, twoThirds);
  EXPECT_EQ(d.u, 1.0f);
  EXPECT_EQ(d.v, 1.0f);

  // Every tile's code stands and names its own cell.
  std::set<std::pair<float, float>> cells;
  // Choosing must leave the code of an existing tile unchanged. The set shrinks below 12 if two
  // tiles share a cell.
  for (uint32_t k = 0; k < kWangTileCount; ++k) {
    uint32_t code = wangTileCode(k);
    chooseWangTile(code);
    EXPECT_EQ(code, wangTileCode(k));
    ASSERT_TRUE(wangTileUVs(code, a, b, c, d));
    EXPECT_EQ(a.u, (k % 4) * 0.25f);
    cells.insert({a.u, a.v});
  }
  EXPECT_EQ(cells.size(), 12u);

  // A code without a tile must leave the corners untouched, so they are filled with a known value
  // first.
  TexCoord keep{0.5f, 0.5f};
  a = b = c = d = keep;
  EXPECT_FALSE(wangTileUVs(packWangCode(1, 1, 1, 1), a, b, c, d));
  EXPECT_EQ(a.u, 0.5f);
  EXPECT_EQ(d.v, 0.5f);
}

TEST_F(TextureAtlasTest, ToneColoursDrawTenTimesAndClamp) {
  core::Color4 out{};
  seed(5);
  // Strength 0 turns every darkening factor into 1, so the colour is white, yet all ten draws are
  // made: three for each of the three colour channels and one shared.
  randomToneColor(&record, kChannel, 0.0f, out);
  EXPECT_EQ(draws(), 10u);
  EXPECT_FLOAT_EQ(out.r, 1.0f);
  EXPECT_FLOAT_EQ(out.g, 1.0f);
  EXPECT_FLOAT_EQ(out.b, 1.0f);
  EXPECT_FLOAT_EQ(out.a, 0.0f);

  core::RandomChannels& random = core::gRandomChannels();
  for (float s : {0.1f, 0.3f, 0.9f}) {
    seed(11);
    randomToneColor(&record, kChannel, s, out);
    float mean[3];
    for (float& m : mean) {
      m = random.randomUniform(kReplay) + random.randomUniform(kReplay);
      m = (m + random.randomUniform(kReplay)) / 3.0f;
    }
    // With s 0.3, a mean of 0.5 and a last draw of 0.5, t is 1 - 0.45 = 0.55 and the channel
    // becomes 0.55 * 0.85 = 0.4675. At s 0.9, t drops below 0 once the last draw passes about
    // 0.37.
    const float t = 1.0f - 3.0f * random.randomUniform(kReplay) * s;
    const float want[3] = {t * (1 - s * mean[0]), t * (1 - s * mean[1]), t * (1 - s * mean[2])};
    const float got[3] = {out.r, out.g, out.b};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], std::clamp(want[k], 0.0f, 1.0f), 1e-5f) << s;
  }
  // Strength 0.9 darkens past black for a high last draw; clamped to 0.
  EXPECT_GE(out.r, 0.0f);

  record.noRandomTone = 1;
  seed(5);
  randomToneColor(&record, kChannel, 0.5f, out);
  EXPECT_EQ(draws(), 0u);
  EXPECT_FLOAT_EQ(out.a, 1.0f);
}

TEST_F(TextureAtlasTest, AverageToneVariesAroundTheAverageAndAlwaysDrawsThree) {
  // The averages are picked for the clamp: 0.5 never reaches a limit with a variation of 0.2, 0.95
  // can pass 1 and 0 can fall below 0.
  record.averageColour[0] = 0.5f, record.averageColour[1] = 0.95f, record.averageColour[2] = 0.0f;
  core::RandomChannels& random = core::gRandomChannels();
  seed(9);
  core::Color4 out{};
  randomAverageTone(&record, 0.2f, out, kChannel);
  EXPECT_EQ(draws(), 3u);
  const float r1 = random.randomUniform(kReplay), r2 = random.randomUniform(kReplay),
              r3 = random.randomUniform(kReplay);
  EXPECT_NEAR(out.r, 0.5f + (2 * r1 - 1) * 0.2f, 1e-6f);
  EXPECT_NEAR(out.g, std::min(1.0f, 0.95f + (2 * r2 - 1) * 0.2f), 1e-6f);
  EXPECT_NEAR(out.b, std::max(0.0f, (2 * r3 - 1) * 0.2f), 1e-6f);
  EXPECT_EQ(out.a, 1.0f);

  // Unlike randomToneColor, this one draws its three numbers even when the record wants no tone,
  // so the channel moves on by the same amount either way.
  record.noRandomTone = 1;
  seed(9);
  randomAverageTone(&record, 0.2f, out, kChannel);
  EXPECT_EQ(draws(), 3u);
  EXPECT_EQ(out.r, 1.0f);
  EXPECT_EQ(out.b, 1.0f);
}

TEST_F(TextureAtlasTest, UvMappingWithAndWithoutSnap) {
  // Without snap the scale is 1 / metres and the offset origin / metres, with both signs turned
  // for v: origin 3 and 2 metres give 1.5 and 0.5. With snap the offset is 0 and the scale is the
  // rounded number of repeats over the length: 2.9 / 1 rounds to 3, giving 3 / 2.9.
  struct Case {
    int32_t snapU, snapV;
    float metersU, metersV, uOrigin, uLength, vOrigin, vLength;
    float uOffset, uScale, vOffset, vScale;
  } cases[] = {
      {0, 0, 2.0f, 4.0f, 3.0f, 9.0f, 2.0f, 9.0f, 1.5f, 0.5f, -0.5f, -0.25f},
      {1, 1, 1.0f, 2.0f, 7.0f, 2.9f, 5.0f, 4.0f, 0.0f, 3.0f / 2.9f, 0.0f, -0.5f},     // 3 and 2 whole repeats
      {1, 1, 0.00005f, 0.0001f, 1.0f, 4.0f, 1.0f, 8.0f, 0.0f, 0.25f, 0.0f, -0.125f},  // no metres: one repeat
      {1, 0, 3.0f, 1.0f, 1.0f, 1.0f, -2.0f, 1.0f, 0.0f, 0.0f, 2.0f, -1.0f},  // a third of a repeat rounds to none
  };
  for (const Case& c : cases) {
    record.snapU = c.snapU, record.snapV = c.snapV;
    record.metersU = c.metersU, record.metersV = c.metersV;
    float uo, us, vo, vs;
    textureUvMapping(&record, c.uOrigin, c.uLength, c.vOrigin, c.vLength, uo, us, vo, vs);
    EXPECT_FLOAT_EQ(uo, c.uOffset) << c.uLength;
    EXPECT_FLOAT_EQ(us, c.uScale) << c.uLength;
    EXPECT_FLOAT_EQ(vo, c.vOffset) << c.uLength;
    EXPECT_FLOAT_EQ(vs, c.vScale) << c.uLength;
  }
}

}  // namespace
}  // namespace render
