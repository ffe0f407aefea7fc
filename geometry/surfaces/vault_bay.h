#pragma once
// What the three bay builders share: a groin-vault bay is four sides, each
// an arch standing on the side joined to the diagonal ribs of its two
// corners by two tapered patches, one per half of the arch.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "geometry/surfaces/vault_span.h"

namespace render {
struct TextureRecord;
}

namespace geometry {

// Corners of the bay, in the order the ribs are made.
enum BayCorner : uint32_t { kCornerLowXLowZ, kCornerLowXHighZ, kCornerHighXLowZ, kCornerHighXHighZ };

// Texture pairs: the x pair for the arches on the -z and +z sides, the z
// pair for those on the -x and +x sides.
enum BayPair : uint32_t { kPairX, kPairZ };

struct BaySide {
  uint32_t closedBit;
  BayPair pair;
  BayCorner firstCorner, secondCorner;
};
// Sides in build order: -x, +z, +x, -z.
inline constexpr BaySide kBaySides[4] = {
    {kVaultClosedLowX, kPairZ, kCornerLowXLowZ, kCornerLowXHighZ},
    {kVaultClosedHighZ, kPairX, kCornerLowXHighZ, kCornerHighXHighZ},
    {kVaultClosedHighX, kPairZ, kCornerHighXHighZ, kCornerHighXLowZ},
    {kVaultClosedLowZ, kPairX, kCornerHighXLowZ, kCornerLowXLowZ},
};

struct BayGeometry {
  float cx = 0.0f, cz = 0.0f, hx = 0.0f, hz = 0.0f, d = 0.0f;
  float y0 = 0.0f, yc = 0.0f;  // springing and ceiling heights
  uint32_t n = 0;              // segments
  uint32_t steps = 0;          // of every patch: n, or n + 1 with a margin
};
// False when a half span is not above 1.1920929e-7: no bay to build.
bool bayGeometry(const world::Room& room, const VaultSpan& span, BayGeometry& out);

// The unit horizontal direction from the bay centre toward a corner.
core::Vector3 cornerDirection(const BayGeometry& g, BayCorner corner);
// Lays a profile of (a, b) points (a from the centre, b up) toward each
// corner with the frame of that corner, origin (cx, originY, cz), and
// reverses it, so that entry 0 is the top over the centre.
void placeRibs(const BayGeometry& g, const core::Vector3* profile, float originY, PointRowBuffer ribs[4]);
// Entries 0..n in reverse order, points and normals.
void reverseRow(PointRowBuffer& row, uint32_t n);

// Every side's two arch halves (crown first, springing at the half's
// corner last), the ribs by corner, the texture pairs (inner u 0, outer
// u tiles; v from 0 at entry 0 to the pair's tiles at entry n) and the
// base patch flags.
struct BayRows {
  PointRowBuffer walls[4][2];
  PointRowBuffer ribs[4];
  TexCoord3 inner[2][kPointRowEntries] = {};
  TexCoord3 outer[2][kPointRowEntries] = {};
  uint32_t baseFlags = 0;
};
void bayTexturePair(BayRows& rows, BayPair pair, uint32_t n, float uTiles, float vTiles);

// The sides whose bayQuarters byte is set, in order, each half lofted from
// the arch half to its corner's rib: half 1 mirror +1, half 2 mirror -1
// with the winding reversed; the side's closed bit adds the wall-edge
// shading; the edge tint is the texture's corner shade. False as soon as a
// patch fails.
bool loftBaySides(const world::Room& room, const VaultSpan& span, render::TextureRecord* texture, const BayGeometry& g,
                  BayRows& rows);

}  // namespace geometry
