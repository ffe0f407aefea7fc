/*
 * Holds the sizing rules common to the vault builders and lofts the two strips of a vault surface.
 * The small functions turn room and texture values into usable numbers, so that zero, negative or
 * huge input cannot reach a division or an integer conversion here. loftVaultStrips relies on
 * them: a family builder fills points, normals and tangents first, and this code adds coordinates,
 * tint and shading flags before each loft.
 */
#include "geometry/surfaces/vault_span.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/profile_loft.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kDefaultPanelWidth = 2.0f;

// The loft's end-shading bit of a row lying at an end of the vault.
uint32_t endBit(uint32_t closedSides, bool alongX, bool highEnd, uint32_t loftBit) {
  const uint32_t side =
      alongX ? (highEnd ? kVaultClosedHighX : kVaultClosedLowX) : (highEnd ? kVaultClosedHighZ : kVaultClosedLowZ);
  return (closedSides & side) ? loftBit : 0u;
}

}  // namespace

float vaultRepeatMeters(float meters) { return meters > kEpsilon ? meters : 1.0f; }

float vaultTiles(float x) { return std::max(1.0f, std::floor(x + 0.5f)); }

uint32_t vaultPanels(const world::Room& room, float length) {
  const float width = room.wallSegments.count > 0 ? room.wallSegments.items[0].panelWidth : kDefaultPanelWidth;
  // The negated test also catches NaN. A length of 7 with width 2 gives floor(3.5 + 0.5) = 4
  // panels.
  if (!(width > 0.0f)) return 0;
  const float panels = std::floor(length / width + 0.5f);
  return panels > 0.0f ? static_cast<uint32_t>(std::min(panels, 65535.0f)) : 0u;
}

// Trim ids count from 1, hence the - 1; a negative size reads as 0.
float vaultTrimSize(const world::Room& room) { return std::max(0.0f, room.plan.trims[world::kTrimVault - 1].sizes[0]); }

core::Color4 vaultTint(const world::Room& room) {
  const float* c = room.plan.stripColor;
  return core::Color4{c[0], c[1], c[2], c[3]};
}

// The cap of 63 keeps the n + 1 entries written to each row within its 64.
uint32_t vaultSegments(const VaultSpan& span) { return std::min(span.segments, kVaultMaxSegments); }

bool loftVaultStrips(world::Room& room, const VaultSpan& span, render::TextureRecord* texture, VaultStrips& strips) {
  const uint32_t n = vaultSegments(span);
  // Just the low byte counts, so a value such as 0x100 means the axis runs along z.
  const bool alongX = (span.alongX & 0xFFu) != 0;
  const float length = alongX ? span.x1 - span.x0 : span.z1 - span.z0;
  const uint32_t panels = vaultPanels(room, length);
  const int32_t tess = std::max(room.plan.panelWidthTess, 0);
  // Steps along the vault: a tessellation of 2 over 4 panels gives 8, and a negative tessellation
  // counts as 0.
  const uint32_t steps = static_cast<uint32_t>(tess) * panels;
  const float uTiles = vaultTiles(length / vaultRepeatMeters(render::textureUMeters(texture)));
  const float vTiles = strips.vTiles;

  TexCoord3 texA[kPointRowEntries], texB[kPointRowEntries];
  texCoordRow(texA, n, 0.0f, vTiles, 0.0f, 0.0f);
  texCoordRow(texB, n, uTiles, vTiles, uTiles, 0.0f);
  // Drawn once, outside the strip loop, so both strips use the same dirt cell and the channel
  // advances by one cell per vault.
  const DirtCorners dirt = drawDirtCorners(texture);
  const float uLo = dirt.c[0].u, uHi = dirt.c[1].u, vLo = dirt.c[0].v, vHi = dirt.c[2].v;
  const float b = static_cast<float>(panels);
  TexCoord3 dirtA[kPointRowEntries], dirtB[kPointRowEntries];
  texCoordRow(dirtA, n, uLo, vHi, uLo, vLo);
  // The far end's u is multiplied by the panel count: with uLo 0 and uHi 1, four panels run from 0
  // to 4, one repeat per panel.
  texCoordRow(dirtB, n, uHi * b, vHi, uHi * b, vLo);
  room.plan.ceilingNormal = core::Vector3{0.0f, -1.0f, 0.0f};

  const core::Color4 tint = vaultTint(room);
  const float noise = world::surfaceNoiseAmplitude(room, room.plan.ceilingCoarseness);
  for (int strip = 0; strip < 2; ++strip) {
    PointRowBuffer& ra = strips.a[strip];
    PointRowBuffer& rb = strips.b[strip];
    for (PointRowBuffer* r : {&ra, &rb}) r->colours[0] = tint;
    std::copy(texA, texA + n + 1, ra.texCoords0);
    std::copy(texB, texB + n + 1, rb.texCoords0);
    std::copy(dirtA, dirtA + n + 1, ra.texCoords1);
    std::copy(dirtB, dirtB + n + 1, rb.texCoords1);
    // The first strip's row A lies at the high end along x, at the low end along z; the second strip swaps them.
    const bool aHigh = (alongX == (strip == 0));
    // Row A takes edge bit 0 and row B edge bit 1. For a vault along x closed at low x, strip 0
    // has row B at that end and sets kLoftShadeEdge1; strip 1 has row A there and sets
    // kLoftShadeEdge0.
    const uint32_t flags = strips.familyFlags | endBit(span.closedSides, alongX, aHigh, kLoftShadeEdge0) |
                           endBit(span.closedSides, alongX, !aHigh, kLoftShadeEdge1);
    PointRow rowA = ra.row(n, true);
    PointRow rowB = rb.row(n, true);
    // Row B's own tangent is replaced, so the one set for row A holds for the whole strip.
    rowB.tangent = rowA.tangent;
    const bool ok = loftProfiles(rowA, rowB, flags, noise, steps, *span.writer);
    // A failed first strip returns at once, and the second is not attempted.
    if (!ok || strip == 1) return ok;
  }
  return true;
}

}  // namespace geometry
