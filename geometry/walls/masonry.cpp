#include "geometry/walls/masonry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/colour.h"
#include "core/log.h"
#include "core/random_channels.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/walls/terrain_walls.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "world/registry/wall_construction.h"

namespace geometry {

namespace {

namespace dx = platform::d3dx;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.14159265f;
constexpr int32_t kTopLintel = 4;
constexpr int32_t kTopCutsWall = 0x7C;  // lintel, bevel, barrel, ogive, tunnel
constexpr float kTiltChance = 0.2f;
constexpr float kTilt = 0.05f;
// Picks in a row that lay nothing before a course is given up.
constexpr int32_t kMaxIdlePicks = 64;

bool gReportedNoPieces = false;

// Carries a piece's origin to the wall's start, its x along the wall and its
// z into the wall. Rectangular outlines turn by the wall's id; any other
// wall takes its frame from its own axes.
dx::Matrix wallFrame(const world::WallSegment& s) {
  dx::Matrix out;
  const int32_t id = s.index;
  if (id < 0 || id > 3) {
    matrixFromAxes(out, s.direction, {0.0f, 1.0f, 0.0f}, s.outwardNormal, s.start);
    return out;
  }
  static constexpr float kTurn[4] = {-kPi / 2.0f, 0.0f, kPi / 2.0f, kPi};
  dx::Matrix rotation, translation;
  dx::matrixRotationY(&rotation, kTurn[id]);
  switch (id) {
    case 2: dx::matrixTranslation(&translation, -s.start.z, 0.0f, s.start.x); break;
    case 3: dx::matrixTranslation(&translation, -s.start.x, 0.0f, s.start.z); break;
    default: dx::matrixTranslation(&translation, s.start.x, 0.0f, s.start.z); break;
  }
  dx::matrixMultiply(&out, &translation, &rotation);
  return out;
}

// Yaw about y, pitch about x, roll about z, applied roll first.
dx::Matrix yawPitchRoll(float yaw, float pitch, float roll) {
  dx::Matrix z, x, y, zx, out;
  dx::matrixRotationZ(&z, roll);
  dx::matrixRotationX(&x, pitch);
  dx::matrixRotationY(&y, yaw);
  dx::matrixMultiply(&zx, &z, &x);
  dx::matrixMultiply(&out, &zx, &y);
  return out;
}

// Distance along the wall from its start; walls that run back towards the
// origin are measured from their own start too, as their holes are.
float alongWall(const world::WallSegment& s, float x, float z) {
  return (x - s.start.x) * s.direction.x + (z - s.start.z) * s.direction.z;
}

struct Extent {
  float nearEnd, farEnd, bottom, top;
};

// The first hole the vertex lies in, of those the stone reaches into. Its
// height counts from the hole's foot to its top inclusive, so that a stone
// on the floor or under the top loses its whole face inside the opening.
const WallHole* holeAround(const std::vector<WallHole>& holes, const Extent& piece, float d, float y) {
  for (const WallHole& h : holes) {
    const bool reaches =
        piece.nearEnd < h.end && piece.farEnd > h.start && piece.bottom < h.top && piece.top > h.bottom;
    if (reaches && d > h.start && d < h.end && y >= h.bottom && y <= h.top) return &h;
  }
  return nullptr;
}

}  // namespace

void resetMasonryReports() { gReportedNoPieces = false; }

void collectWallHoles(const world::Room& room, const world::WallSegment& segment, std::vector<WallHole>& holes) {
  holes.clear();
  for (int32_t k = 0; k < segment.panelCount; ++k) {
    const world::WallOpening* panel = findSecondaryOpening(room, segment.index, k, 0);
    if (!panel || !(panel->openingTopKind & kTopCutsWall)) continue;
    WallHole hole;
    hole.kind = panel->openingTopKind;
    const float centre = (static_cast<float>(k) + 0.5f) * panel->pieceLength;
    hole.start = centre - panel->archWidth / 2.0f;
    hole.end = centre + panel->archWidth / 2.0f;
    hole.bottom = panel->sill;
    const world::TrimDescription& threshold = panel->trims[world::kOpeningArchThreshold];
    if (threshold.sizes[0] > kEpsilon && threshold.sizes[1] > kEpsilon && threshold.sizes[2] > kEpsilon) {
      hole.bottom -= threshold.sizes[0];
    }
    hole.top = panel->sill + panel->archHeight;
    hole.width = panel->archWidth;
    hole.height = panel->archHeight;
    hole.base = panel->sill;
    holes.push_back(hole);
  }
}

bool buildMasonryPieces(world::Room& room, const world::WallSegment& segment, render::VertexBatchWriter& writer) {
  world::WallConstruction& construction = world::getWallConstruction(0);
  world::resetWallPieceChoice(construction);
  if (room.plan.wallTexture == render::kNoTexture) return false;
  render::TextureRecord* texture = render::gTextureManager().textureAt(room.plan.wallTexture);
  if (!texture) return false;
  const float um = render::textureUMeters(texture), vm = render::textureVMeters(texture);

  if (construction.standard.count == 0) {
    if (!gReportedNoPieces) {
      gReportedNoPieces = true;
      core::Log& log = core::gLog();
      log.selectLog(0);
      log.logWrite(u"geometry: the wall construction has no pieces; walls are built without masonry");
    }
    return true;
  }

  const dx::Matrix frame = wallFrame(segment);
  const float length = static_cast<float>(segment.panelCount) * segment.panelWidth;
  const float courseLimit = segment.panelHeight;
  if (!(length > 0.0f) || !(courseLimit > 0.0f)) return true;

  if (segment.panelCount == 1) {
    const world::WallOpening* only = findSecondaryOpening(room, segment.index, 0, 0);
    if (only && (only->openingTopKind & kTopLintel) && std::fabs(only->pieceLength - only->archWidth) < 0.1f) {
      return true;
    }
  }
  std::vector<WallHole> holes;
  holes.reserve(16);
  collectWallHoles(room, segment, holes);

  core::RandomChannels& random = core::gRandomChannels();
  const uint32_t channel = core::kRandomTerrain;
  const dx::Vector3 direction{segment.direction.x, segment.direction.y, segment.direction.z};

  float y = 0.0f;
  while (y < courseLimit) {
    dx::Vector3 offset{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    float courseTop = -FLT_MAX;
    int32_t idle = 0;
    while (distance < length && idle < kMaxIdlePicks) {
      const world::WallPiece* piece = world::pickWallPiece(construction);
      if (!piece) break;
      const float width = piece->boxMax[0] - piece->boxMin[0];
      const float height = piece->boxMax[1] - piece->boxMin[1];
      const float depth = piece->boxMax[2] - piece->boxMin[2];
      // A piece without a mesh (or without extent) would never move the course on.
      if (!(width > 0.0f) || !(height > 0.0f)) {
        ++idle;
        continue;
      }
      idle = 0;
      const float ru = random.randomUniform(channel);
      const float rv = random.randomUniform(channel);
      const float q = random.randomUniform(channel);
      dx::Matrix m = frame;
      if (q < kTiltChance) {
        const float a = random.randomFloat(channel, -kTilt, kTilt);
        const float b = random.randomFloat(channel, -kTilt, kTilt);
        const float c = random.randomFloat(channel, -kTilt, kTilt);
        const dx::Matrix tilt = yawPitchRoll(c, b, a);
        dx::matrixMultiply(&m, &tilt, &frame);
      }

      // The piece's box as laid, along the wall and in height.
      float nearEnd = FLT_MAX, farEnd = -FLT_MAX, bottom = FLT_MAX, top = -FLT_MAX;
      for (int corner = 0; corner < 8; ++corner) {
        const dx::Vector3 p{corner & 1 ? piece->boxMax[0] : piece->boxMin[0],
                            corner & 2 ? piece->boxMax[1] : piece->boxMin[1],
                            corner & 4 ? piece->boxMax[2] : piece->boxMin[2]};
        dx::Vector3 t;
        dx::vec3TransformCoord(&t, &p, &m);
        const float d = alongWall(segment, t.x + offset.x, t.z + offset.z);
        nearEnd = std::min(nearEnd, d);
        farEnd = std::max(farEnd, d);
        bottom = std::min(bottom, t.y + y);
        top = std::max(top, t.y + y);
      }
      bool inside = false;
      for (const WallHole& h : holes) {
        inside = inside || (nearEnd > h.start && farEnd < h.end && bottom > h.bottom && top < h.top);
      }

      if (!inside && piece->vertexCount > 0) {
        const uint32_t base = writer.pendingVertexCount();
        bool appended = true;
        for (uint32_t i = 0; i < piece->vertexCount && appended; ++i) {
          const render::EntityVertex& v = piece->vertices[i];
          const dx::Vector3 local{v.x, v.y, v.z};
          dx::Vector3 p;
          dx::vec3TransformCoord(&p, &local, &m);
          p.x += offset.x;
          p.z += offset.z;
          float py = p.y + y;
          const float d = alongWall(segment, p.x, p.z);
          if (const WallHole* h = holeAround(holes, {nearEnd, farEnd, bottom, top}, d, py)) {
            // Onto the edge the stone crosses: a side, or else the top or foot
            // (moving a stone that only crosses the top sideways would stretch
            // it across the opening).
            if (nearEnd < h->start || farEnd > h->end) {
              const float to = nearEnd < h->start ? h->start : h->end;
              p.x += (to - d) * direction.x;
              p.z += (to - d) * direction.z;
            } else {
              py = top > h->top ? h->top : h->bottom;
            }
          }
          const dx::Vector3 localNormal{v.nx, v.ny, v.nz};
          dx::Vector3 n;
          dx::vec3TransformNormal(&n, &localNormal, &m);
          float s = depth > 0.0f ? 1.0f - v.z / depth : 1.0f;
          s = std::clamp(s, 0.0f, 1.0f);
          float shade = s * s;
          const float along = distance + v.x;
          if (along < kMasonryEdgeShade || along > length - kMasonryEdgeShade || py < kMasonryEdgeShade ||
              py > courseLimit - kMasonryEdgeShade) {
            shade *= 0.3f;
          }
          const uint32_t colour = core::packColour(shade, shade, shade, shade);
          appended = writer.appendVertex(p.x, py, p.z, n.x, n.y, n.z, colour, v.u * (width / um) + ru,
                                         v.v * (height / vm) + rv);
        }
        for (uint32_t i = 0; i < piece->indexCount && appended; ++i) {
          appended = writer.appendIndex(static_cast<uint16_t>(piece->indices[i] + base));
        }
        if (!appended) return true;  // the batch is full: the wall keeps what it has
      }
      courseTop = std::max(courseTop, height);
      offset.x += direction.x * width;
      offset.z += direction.z * width;
      distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    }
    // A course that laid nothing would never rise.
    if (!(courseTop > 0.0f)) break;
    y += courseTop;
  }
  return true;
}

}  // namespace geometry
