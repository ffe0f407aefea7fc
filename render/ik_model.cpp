/*
 * Draws a creature whose body and legs are computed on the fly, with no mesh file behind them.
 * drawModel creates the renderer mesh on first use, has rebuild write the geometry through a
 * locked writer, then draws it. The first successful rebuild also writes the indices and stores
 * the counts; later ones write only vertices, so shapes must keep the same order and point counts.
 * The gait clock and the planted feet carry over from one rebuild to the next.
 */
#include "render/ik_model.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/d3dx/d3dx_math.h"
#include "render/extent_box.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/vertex_batch_writer.h"

namespace render {

namespace d3dx = platform::d3dx;
using d3dx::Matrix;
using d3dx::Vector3;

namespace {

IkFrameTimeSource gFrameTime = nullptr;
IkFloorHeightSource gFloorHeight = nullptr;

struct Shape {
  const float (*points)[3];
  uint32_t pointCount;
  const uint16_t* indices;
  uint32_t indexCount;
};

// A closed triangular prism along z; point 0 is written but unused.
constexpr float kLongPoints[7][3] = {{0, 0, 0},      {0.15f, 0, 0}, {0.15f, 0, 1}, {-0.15f, 0, 1},
                                     {-0.15f, 0, 0}, {0, 0.15f, 0}, {0, 0.15f, 1}};
// Half the length of kLongPoints with the same point order, so that kPrismIndices serves both.
constexpr float kShortPoints[7][3] = {{0, 0, 0},      {0.15f, 0, 0}, {0.15f, 0, 0.5f}, {-0.15f, 0, 0.5f},
                                      {-0.15f, 0, 0}, {0, 0.15f, 0}, {0, 0.15f, 0.5f}};
// Eight triangles: two for each of the three sides, then the caps at z = 0 (1, 4, 5) and at the
// far end (2, 6, 3).
constexpr uint16_t kPrismIndices[24] = {1, 3, 4, 1, 2, 3, 5, 4, 3, 3, 6, 5, 6, 2, 5, 1, 5, 2, 1, 4, 5, 2, 6, 3};
// A tetrahedron with its apex at z = 1; point 0 is written but unused.
constexpr float kTipPoints[5][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0.15f, 0}, {0.15f, 0, 0}, {-0.15f, 0, 0}};
constexpr uint16_t kTipIndices[12] = {1, 4, 3, 1, 2, 4, 1, 3, 2, 2, 3, 4};

constexpr Shape kLong{kLongPoints, 7, kPrismIndices, 24};
constexpr Shape kShort{kShortPoints, 7, kPrismIndices, 24};
constexpr Shape kTip{kTipPoints, 5, kTipIndices, 12};

constexpr float kPhaseSlack = 1e-5f;  // seconds
constexpr float kPhases[IkModel::kLegCount] = {0.0f, 0.03f, 0.1f, 0.13f, 0.2f, 0.23f};

// Legs 2j and 2j + 1 mirror each other across x at the j-th of 30, 150 and 270 degrees.
void legPair(int32_t leg, float& sx, float& cz) {
  // The integer division gives both legs of a pair one angle. Leg 3 gives 3 / 2 = 1, so 150
  // degrees: sx is 0.5 turned to -0.5, and cz is about -0.87.
  const double angle = (60.0 * 2 * (leg / 2) + 30.0) * std::numbers::pi / 180.0;
  sx = static_cast<float>(std::sin(angle)) * ((leg & 1) ? -1.0f : 1.0f);
  cz = static_cast<float>(std::cos(angle));
}

Vector3 add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 scale(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  Vector3 out;
  d3dx::vec3Cross(&out, &a, &b);
  return out;
}
Vector3 normalised(const Vector3& a) {
  Vector3 out;
  d3dx::vec3Normalize(&out, &a);
  return out;
}
Vector3 placed(float x, float y, float z, const Matrix& m) {
  const Vector3 p{x, y, z};
  Vector3 out;
  d3dx::vec3TransformCoord(&out, &p, &m);
  return out;
}

// Rows: the axis, the axis turned about the direction, the direction and the start.
Matrix segmentFrame(const Vector3& from, const Vector3& to, const Vector3& axis) {
  // Only the direction is taken from the two points; the drawn length is the shape's own, so
  // callers must pair each shape with a gap of its length.
  const Vector3 dir = normalised(sub(to, from));
  const Vector3 up = normalised(cross(dir, axis));
  Matrix m;
  // The axis goes in as passed, without normalising, so its length scales the shape's width along
  // x.
  const Vector3 rows[4] = {axis, up, dir, from};
  for (int r = 0; r < 4; ++r) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
    // Points are row vectors, so the start sits in the last row; this last column keeps w at 1.
    m.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return m;
}

// The shape's points through the matrix, appended as entity vertices after
// what the writer holds; its indices only when asked (the first rebuild).
bool writeShape(VertexBatchWriter& w, const Shape& shape, const Matrix& m, bool withIndices) {
  // The shape tables number points from their own start. After the 5 body points, index 1 of the
  // next shape becomes 6.
  const uint32_t base = w.pendingVertices;
  auto* out = reinterpret_cast<EntityVertex*>(w.vertexWrite);
  for (uint32_t i = 0; i < shape.pointCount; ++i) {
    // The writer's window starts at vertexBase within the buffer, so that offset counts against
    // the capacity too. A null write pointer means that the vertex lock failed.
    if (!out || w.vertexBase + w.pendingVertices >= w.vertexCapacity) return false;
    const Vector3 p = placed(shape.points[i][0], shape.points[i][1], shape.points[i][2], m);
    out[w.pendingVertices++] = EntityVertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  }
  if (!withIndices) return true;
  for (uint32_t i = 0; i < shape.indexCount; ++i) {
    if (!w.appendIndex(static_cast<uint16_t>(shape.indices[i] + base))) return false;
  }
  return true;
}

}  // namespace

void installIkModelWorld(IkFrameTimeSource frameTime, IkFloorHeightSource floorHeight) {
  gFrameTime = frameTime;
  gFloorHeight = floorHeight;
}

// In a destructor the virtual call resolves to this class's own releaseModel.
IkModel::~IkModel() { releaseModel(); }

// Zeroing vertexCount_ makes the next rebuild count as the first one, so that a newly created mesh
// gets its indices again. The gait clock and the feet are kept.
void IkModel::releaseModel() {
  if (mesh_ != -1 && gRenderer) gRenderer->releaseMesh(&mesh_);
  mesh_ = -1;
  vertexCount_ = triangleCount_ = firstIndex_ = 0;
}

bool IkModel::loadMeshData(const core::DataFileRef*, uint32_t* vertexCount, EntityVertex** vertices,
                           uint32_t* indexCount, uint16_t** indices, float*) {
  // Nothing to read: the creature has no mesh of its own.
  if (vertexCount) *vertexCount = 0;
  if (vertices) *vertices = nullptr;
  if (indexCount) *indexCount = 0;
  if (indices) *indices = nullptr;
  return true;
}

bool IkModel::rebuild(const float* worldMatrix, int32_t roomId) {
  RendererBase* r = gRenderer;
  // The count is stored only after a complete first pass, so a failed one is tried again with
  // indices.
  const bool first = vertexCount_ == 0;
  // 161 vertices are an exact fit: 5 for the body and 6 legs of 7 + 7 + 7 + 5.
  VertexBatchWriter* w = r->lockMesh(0, mesh_, kMaxVertices, first, 0);
  if (!w) return false;
  if (first) firstIndex_ = static_cast<int32_t>(w->indexBase);
  Matrix world;
  if (worldMatrix) {
    std::memcpy(world.m, worldMatrix, sizeof world.m);
  } else {
    d3dx::matrixIdentity(&world);
  }

  Matrix turn, grow, body;
  // The quarter turn stands the tip shape upright: its apex (0, 0, 1) goes to (0, 1, 0), and after
  // the scaling to (0, 2, 0). The world matrix must come last in the product.
  d3dx::matrixRotationX(&turn, -std::numbers::pi_v<float> / 2.0f);
  d3dx::matrixScaling(&grow, 2.0f, 2.0f, 2.0f);
  d3dx::matrixMultiply(&body, &turn, &grow);
  d3dx::matrixMultiply(&body, &body, &world);
  bool ok = writeShape(*w, kTip, body, first);

  // Frame time is read here only, so a draw without an update leaves the gait where it was.
  const float dt = gFrameTime ? gFrameTime() : 0.0f;
  // Where the clock stood before this frame, carried down with it. The clock
  // sums frame times in floats, so a phase that a frame ends on is reached a
  // hair early or late; within kPhaseSlack it counts as not yet passed, and
  // every leg steps exactly once per cycle.
  float before = gaitClock_;
  gaitClock_ += dt;
  // With a step of 0.02 from 0.29, the clock goes to 0.31 and wraps to 0.01, while before becomes
  // -0.01. Phase 0 then lies between the two and leg 0 steps.
  while (gaitClock_ > kGaitPeriod) {
    gaitClock_ -= kGaitPeriod;
    before -= kGaitPeriod;
  }

  for (int32_t leg = 0; ok && leg < kLegCount; ++leg) {
    float sx = 0.0f, cz = 0.0f;
    legPair(leg, sx, cz);
    // In model space the hips lie on a ring of radius 0.3 at height 0.25, and the rest points on a
    // ring of radius 2.2 at height 0. Feet are stored in world space, so they stay behind when the
    // creature moves.
    const Vector3 hip = placed(0.3f * sx, 0.25f, 0.3f * cz, world);
    const Vector3 rest = placed(2.2f * sx, 0.0f, 2.2f * cz, world);
    float* foot = feet_[leg];
    if (!feetPlaced_) {
      foot[0] = rest.x;
      foot[1] = rest.y;
      foot[2] = rest.z;
    }
    const float phase = kPhases[leg];
    if (gaitClock_ - phase > kPhaseSlack && before - phase <= kPhaseSlack) {
      float floor = 0.0f;
      // The height is set back to 0 on failure because the source may have written to it.
      if (!gFloorHeight || !gFloorHeight(roomId, rest.x, rest.z, &floor)) floor = 0.0f;
      foot[0] = rest.x;
      foot[1] = floor;
      foot[2] = rest.z;
    }
    const Vector3 d = sub(Vector3{foot[0], foot[1], foot[2]}, hip);
    float length = d3dx::vec3Length(&d);
    // A foot on the hip has no direction: the leg hangs straight down.
    const Vector3 u = length > 1e-6f ? scale(d, 1.0f / length) : Vector3{0.0f, -1.0f, 0.0f};
    if (length > kMaxReach) length = kMaxReach;  // drawn stretched; the planted foot stays
    // The segments measure 0.5, 1, 0.5 and 1. The two long ones each advance t along the
    // hip-to-foot line and rise s from it, with t * t + s * s = 1. For a length of 2, t is 0.5 and
    // s about 0.87, which puts the joints at 0.5, 1.0 and 1.5 along the line. At kMaxReach t is
    // 0.985, so a slight bend remains.
    const float t = (length - 1.0f) / 2.0f;
    const float s = std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    // Crossing u with this side vector gives the part of the reference that is perpendicular to u,
    // so the knee bends towards the reference, which points mostly up in world space.
    Vector3 side = cross(Vector3{0.0f, 1.0f, -0.4f}, u);
    // The x axis is perpendicular to the reference, which has no x part, and so also to a u that
    // lies along it.
    if (d3dx::vec3LengthSq(&side) < 1e-12f) side = Vector3{1.0f, 0.0f, 0.0f};  // u along the reference
    const Vector3 bend = normalised(cross(u, side));

    const Vector3 j1 = add(hip, scale(u, 0.5f));
    const Vector3 knee = add(add(hip, scale(u, t + 0.5f)), scale(bend, s));
    const Vector3 j3 = add(add(hip, scale(u, length - t)), scale(bend, s));
    const Vector3 end = add(hip, scale(u, length));
    ok = writeShape(*w, kShort, segmentFrame(hip, j1, side), first) &&
         writeShape(*w, kLong, segmentFrame(j1, knee, side), first) &&
         writeShape(*w, kShort, segmentFrame(knee, j3, side), first) &&
         writeShape(*w, kTip, segmentFrame(j3, end, side), first);
  }
  feetPlaced_ = true;

  if (ok && first) {
    // A full pass yields 161 vertices and 172 triangles, 4 for the body and 28 for each leg.
    vertexCount_ = static_cast<int32_t>(w->pendingVertices);
    triangleCount_ = static_cast<int32_t>(w->pendingIndices / 3);
  }
  // Unlocking happens after a failed write as well, since it also hands the writer back.
  r->unlockMesh(w);
  return ok;
}

bool IkModel::drawModel(const float* worldMatrix, const float* sceneColour, const float* unitColour,
                        TextureHandle textureOverride, int32_t roomId, int32_t, bool update) {
  RendererBase* r = gRenderer;
  if (!r) return false;
  if (mesh_ == -1) {
    r->createMesh(&mesh_, 0, kMaxVertices, kMaxIndices, true, false, 0);
    if (mesh_ == -1) return false;
  }
  // Without an update the last geometry is drawn again where it was, whatever worldMatrix holds.
  if (update && !rebuild(worldMatrix, roomId)) return false;
  TextureHandle texture = gTextureManager().defaultHandle();
  if (texture == kNoTexture) return false;
  if (textureOverride != kNoTexture) texture = textureOverride;
  // The vertices are already in world space; passing worldMatrix here would apply it twice.
  Matrix identity;
  d3dx::matrixIdentity(&identity);
  r->drawMesh(mesh_, static_cast<uint32_t>(vertexCount_), static_cast<uint32_t>(firstIndex_),
              static_cast<uint32_t>(triangleCount_), texture, identity.data(), sceneColour, unitColour);
  return true;
}

// Reports a single fixed box around the body, 2 by 0.5 by 2 in model space, as the world-aligned
// extent of its eight transformed corners. It does not follow the legs. A null list is accepted,
// and the bone boxes are always emptied.
bool IkModel::collectBoneBoxes(const float* worldMatrix, ExtentBoxList* list, BoneBoxList* boneBoxes) {
  if (boneBoxes) boneBoxes->count = 0;
  if (!list) return true;
  emptyExtentBoxList(*list);
  Matrix world;
  if (worldMatrix) {
    std::memcpy(world.m, worldMatrix, sizeof world.m);
  } else {
    d3dx::matrixIdentity(&world);
  }
  ExtentBox box;
  // The box starts inside out so that the first corner sets both limits.
  for (int a = 0; a < 3; ++a) {
    box.min[a] = 3.4e38f;
    box.max[a] = -3.4e38f;
  }
  // Each bit of the corner number picks one side: corner 5 is binary 101, which gives x = 1, y =
  // 0, z = 1.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p =
        placed((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 0.5f : 0.0f, (corner & 4) ? 1.0f : -1.0f, world);
    const float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      box.min[a] = std::fmin(box.min[a], c[a]);
      box.max[a] = std::fmax(box.max[a], c[a]);
    }
  }
  box.tag = 0;
  appendExtentBox(*list, box);
  return true;
}

}  // namespace render
