/*
 * Cuts a room's rectangle into vault pieces and builds them into one ceiling batch. Each form's
 * piece function is pure geometry: it returns a list of spans and touches neither the room nor a
 * writer. emitPieces then opens the batch, lends its writer to each piece in turn, sends bays and
 * surfaces to their own dispatcher, and commits. Since piece results are dropped, a form's success
 * means that the batch was opened, not that triangles were made.
 */
#include "geometry/surfaces/vault_ceilings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/surfaces/barrel_vault.h"
#include "geometry/surfaces/gable_ogive_bays.h"
#include "geometry/surfaces/gable_ogive_vaults.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr uint32_t kSingleSegments = 7;
constexpr uint32_t kMultiSegments = 6;
constexpr float kCrossMinSegments = 6.0f;
constexpr float kCrossMaxSegments = 8.0f;
// Spans keep a pointer to this array, so it needs static lifetime to outlive the function that
// makes the pieces.
constexpr uint8_t kAllQuarters[4] = {1, 1, 1, 1};

// Bays accept the words of every form, while buildVaultSurface accepts a narrower set, because the
// cross and multi forms produce bays alone.
constexpr uint32_t kBarrelKinds = kCeilingBarrel | kCeilingCrossBarrel | kCeilingMultiBarrel | kCeilingPartBarrel;
constexpr uint32_t kOgiveKinds = kCeilingOgive | kCeilingCrossOgive | kCeilingMultiOgive;
constexpr uint32_t kGableKinds = kCeilingGable | kCeilingCrossGable | kCeilingMultiGable;

struct RoomRect {
  float x0, x1, z0, z1, dx, dz, cx, cz;
};

RoomRect rectOf(const world::Room& room) {
  const world::BoundingBox& b = room.plan.box;
  return RoomRect{b.min.x,
                  b.max.x,
                  b.min.z,
                  b.max.z,
                  b.max.x - b.min.x,
                  b.max.z - b.min.z,
                  (b.min.x + b.max.x) * 0.5f,
                  (b.min.z + b.max.z) * 0.5f};
}

// Leaves margin and alongX at 0 and the writer null; the forms set the first two where needed, and
// emitPieces sets the writer just before building.
VaultPiece piece(bool bay, float x0, float x1, float z0, float z1, uint32_t closedSides, float springHeight,
                 uint32_t segments) {
  VaultPiece p;
  p.bay = bay;
  VaultSpan& s = p.span;
  s.x0 = x0;
  s.x1 = x1;
  s.z0 = z0;
  s.z1 = z1;
  s.closedSides = closedSides;
  if (bay) s.bayQuarters = kAllQuarters;
  s.springHeight = springHeight;
  s.segments = segments;
  return p;
}

float panelWidthOf(const world::Room& room, uint32_t segment) {
  const world::WallSegmentList& walls = room.wallSegments;
  if (walls.count == 0) return 2.0f;
  // A segment past the end falls back to the last one, so a list with one entry serves both axes.
  return walls.items[std::min(segment, walls.count - 1)].panelWidth;
}

}  // namespace

bool buildVaultSurface(world::Room& room, uint32_t styleFlags, const VaultSpan& span) {
  // The order of the tests decides when several words are set: barrel wins over ogive, and ogive
  // over gable.
  if (styleFlags & (kCeilingBarrel | kCeilingPartBarrel)) return buildBarrelVault(room, span);
  if (styleFlags & kCeilingOgive) return buildOgiveVault(room, span);
  if (styleFlags & kCeilingGable) return buildGableVault(room, span);
  return false;
}

bool buildVaultBays(world::Room& room, uint32_t styleFlags, const VaultSpan& span) {
  if (styleFlags & kBarrelKinds) return buildBarrelVaultBay(room, span);
  if (styleFlags & kOgiveKinds) return buildOgiveVaultBay(room, span);
  if (styleFlags & kGableKinds) return buildGableVaultBay(room, span);
  return false;
}

std::vector<VaultPiece> singleVaultPieces(const world::Room& room) {
  const RoomRect r = rectOf(room);
  // Half the shorter side, so the middle bay is square and touches both long walls. In a room 10
  // by 4 centred on 0, h is 2: the bay covers x -2 to 2 and the vaults cover -5 to -2 and 2 to 5.
  const float h = std::min(r.dx, r.dz) * 0.5f;
  // Despite its name the value is used as a height: it becomes springHeight, which bayGeometry
  // adds to the floor's y.
  const float spring = room.plan.ceilingSpanAngle;
  const float bx0 = r.cx - h, bx1 = r.cx + h, bz0 = r.cz - h, bz1 = r.cz + h;
  const uint32_t n = kSingleSegments;
  std::vector<VaultPiece> pieces;
  // A square room takes the else branch. Each end vault is closed at its end wall, and the bay at
  // the two long walls.
  if (r.dx > r.dz) {
    pieces.push_back(piece(false, r.x0, bx0, bz0, bz1, kVaultSingleForm | kVaultClosedLowX, spring, n));
    pieces.push_back(
        piece(true, bx0, bx1, bz0, bz1, kVaultSingleForm | kVaultClosedLowZ | kVaultClosedHighZ, spring, n));
    pieces.push_back(piece(false, bx1, r.x1, bz0, bz1, kVaultSingleForm | kVaultClosedHighX, spring, n));
    // Indices 0 and 2 are the vaults and 1 is the bay, so this depends on the order of the pushes
    // above.
    pieces[0].span.alongX = pieces[2].span.alongX = 1;
  } else {
    pieces.push_back(piece(false, bx0, bx1, r.z0, bz0, kVaultSingleForm | kVaultClosedLowZ, spring, n));
    pieces.push_back(
        piece(true, bx0, bx1, bz0, bz1, kVaultSingleForm | kVaultClosedLowX | kVaultClosedHighX, spring, n));
    pieces.push_back(piece(false, bx0, bx1, bz1, r.z1, kVaultSingleForm | kVaultClosedHighZ, spring, n));
  }
  return pieces;
}

std::vector<VaultPiece> crossVaultPieces(const world::Room& room, float vMeters) {
  const RoomRect r = rectOf(room);
  const float w = std::min(r.dx, r.dz), longSide = std::max(r.dx, r.dz);
  const float vm = vaultRepeatMeters(vMeters);
  // A room of no width gets one bay, which builds nothing.
  const float bays = w > kEpsilon ? std::max(1.0f, std::floor(longSide / w + 0.5f)) : 1.0f;
  // The cap keeps the conversion to an integer in range when the shorter side is tiny but still
  // above kEpsilon.
  const uint32_t n = static_cast<uint32_t>(std::min(bays, 65535.0f));
  // The length of a quarter circle of radius w / 2, counted in texture repeats. With vm 1, a w of
  // 9 gives 7.07 and so 7 segments, while a w of 4 gives 3.14 and is raised to 6.
  const float quarterArc = (w * 0.5f) * (std::numbers::pi_v<float> / 2.0f) / vm;
  const uint32_t segments =
      static_cast<uint32_t>(std::clamp(std::floor(quarterArc + 0.5f), kCrossMinSegments, kCrossMaxSegments));
  // The long walls are marked on every bay. A square room counts as long in x here but is laid out
  // along z below; with its single bay both layouts give the same rectangle.
  const uint32_t closed =
      r.dx >= r.dz ? (kVaultClosedLowZ | kVaultClosedHighZ) : (kVaultClosedLowX | kVaultClosedHighX);
  const float spring = room.plan.ceilingSpanAngle;
  const float nf = static_cast<float>(n);
  std::vector<VaultPiece> pieces;
  for (uint32_t i = 0; i < n; ++i) {
    // The end of bay i and the start of bay i + 1 come from the same expression, so neighbours
    // share the exact coordinate.
    const float a = static_cast<float>(i), b = a + 1.0f;
    pieces.push_back(
        r.dx > r.dz
            ? piece(true, r.x0 + a * (r.dx / nf), r.x0 + b * (r.dx / nf), r.z0, r.z1, closed, spring, segments)
            : piece(true, r.x0, r.x1, r.z0 + a * (r.dz / nf), r.z0 + b * (r.dz / nf), closed, spring, segments));
    pieces.back().span.margin = room.plan.columnRadius;
  }
  return pieces;
}

std::vector<VaultPiece> multiVaultPieces(const world::Room& room) {
  const RoomRect r = rectOf(room);
  // Segment 1 gives the panel width along x and segment 0 the one along z. Bays are measured from
  // the low corner in these widths, not by dividing the box, so they end at the far walls when
  // count times width equals the room's side.
  const float wx = panelWidthOf(room, 1), wz = panelWidthOf(room, 0);
  const int32_t nx = room.plan.floorTilesX, nz = room.plan.floorTilesZ;
  const float spring = room.plan.ceilingSpanAngle;
  std::vector<VaultPiece> pieces;
  for (int32_t j = 0; j < nz; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      // An outer bay gets a bit for each wall it touches: a corner bay of a larger grid has two, a
      // single bay all four, an inner bay none.
      uint32_t closed = 0;
      if (i == 0) closed |= kVaultClosedLowX;
      if (i == nx - 1) closed |= kVaultClosedHighX;
      if (j == 0) closed |= kVaultClosedLowZ;
      if (j == nz - 1) closed |= kVaultClosedHighZ;
      const float fi = static_cast<float>(i), fj = static_cast<float>(j);
      pieces.push_back(piece(true, r.x0 + fi * wx, r.x0 + (fi + 1.0f) * wx, r.z0 + fj * wz, r.z0 + (fj + 1.0f) * wz,
                             closed, spring, kMultiSegments));
      pieces.back().span.margin = room.plan.columnRadius;
    }
  }
  return pieces;
}

namespace {

// The ceiling batch around the pieces; the pieces' own results do not count.
bool emitPieces(world::Room& room, uint32_t styleFlags, std::vector<VaultPiece> pieces) {
  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kCeilingRange], true);
  if (!batch.isOpen()) return false;
  for (VaultPiece& p : pieces) {
    p.span.writer = &batch.writer();
    if (p.bay) {
      buildVaultBays(room, styleFlags, p.span);
    } else {
      buildVaultSurface(room, styleFlags, p.span);
    }
  }
  batch.commit();
  return true;
}

}  // namespace

bool buildSingleVaultCeiling(world::Room& room, uint32_t styleFlags) {
  return emitPieces(room, styleFlags, singleVaultPieces(room));
}

bool buildCrossVaultCeiling(world::Room& room, uint32_t styleFlags) {
  render::TextureRecord* texture = surfaceTexture(room.plan.ceilingTexture);
  // Checked before emitPieces opens the batch, and needed anyway for the v repeat that sets the
  // segment count.
  if (!texture) return false;
  return emitPieces(room, styleFlags, crossVaultPieces(room, render::textureVMeters(texture)));
}

bool buildMultiVaultCeiling(world::Room& room, uint32_t styleFlags) {
  if (!surfaceTexture(room.plan.ceilingTexture)) return false;
  return emitPieces(room, styleFlags, multiVaultPieces(room));
}

bool buildTunnelCeiling(world::Room& room, uint32_t) {
  const RoomRect r = rectOf(room);
  const float height = room.plan.box.max.y - room.plan.box.min.y;
  // The angle is in radians: a shorter side equal to the height gives atan(1), about 0.785. It is
  // stored in the plan before the pieces are built.
  room.plan.springAngle = std::atan(std::min(r.dx, r.dz) / height);
  // Passing the plain barrel word makes both dispatchers choose the barrel builders, for the bay
  // as well as the end vaults.
  return buildSingleVaultCeiling(room, kCeilingBarrel);
}

}  // namespace geometry
