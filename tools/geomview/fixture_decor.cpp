/*
 * Puts a fixture's columns and decorations into a room and describes what came of them.
 * buildFixtureDecor appends the columns, then makes and draws each decoration, filling one
 * DecorReport each with counts, boxes and a copy of the mesh data placed in the room. It counts
 * the shared meshes while the decorations are still held, and only then gives them back. The two
 * JSON functions turn the reports and the mesh summary into text.
 */
#include "tools/geomview/fixture_decor.h"

#include <cstdio>
#include <cstring>

#include "core/random_channels.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "geometry/decor/pillar_visual.h"
#include "platform/system/utf8.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/visual_manager.h"
#include "tests/geometry/support/mesh_check.h"
#include "world/population/columns.h"

namespace geomview {

namespace {

namespace d3d9 = platform::d3d9;

// Replaces only the shader step of the renderer: the arguments are ignored, and a draw can go on
// as long as there is a device.
struct ViewerRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  bool bindDrawShader(render::TextureHandle, const float*, const float*, const float*, const float*,
                      const float*) override {
    return device != nullptr;
  }
};

// Expects six floats, the minimum x, y, z and then the maximum. Each prints in about a dozen
// characters, so the buffer has room to spare.
std::string boxJson(const float* b) {
  char text[200];
  std::snprintf(text, sizeof text, "{\"min\": [%.6g, %.6g, %.6g], \"max\": [%.6g, %.6g, %.6g]}", b[0], b[1], b[2], b[3],
                b[4], b[5]);
  return text;
}

}  // namespace

std::unique_ptr<render::D3D9Renderer> makeViewerRenderer(d3d9::RecordingDirect3D* d3d, d3d9::RecordingDevice* device) {
  return std::make_unique<ViewerRenderer>(d3d, device);
}

bool buildFixtureDecor(geometry_testing::GeometryWorld& w, world::Room& room,
                       const std::vector<geometry_testing::FixtureColumn>& columns,
                       const std::vector<geometry_testing::FixtureDecor>& decors, std::vector<DecorReport>& reports,
                       DecorMeshSummary& meshes) {
  bool ok = true;
  for (const auto& c : columns) {
    const std::u16string name = platform::utf8ToUtf16(c.texture);
    const render::TextureHandle texture = render::acquireTexture(name.c_str());
    ok = texture != render::kNoTexture && ok;
    // A column is appended even when its texture is missing, so the columns after it keep their
    // places; the failure shows only in the result.
    world::appendColumnRecord(room, c.width, c.length, c.depth, c.style, texture);
  }
  // Without decorations the device isn't touched, and reports and meshes stay as the caller passed
  // them.
  if (decors.empty()) return ok;

  render::VisualManager& visuals = render::gVisualManager();
  // The maker has to be set before createEffectInstance below asks for a visual of this kind.
  visuals.setVisualMaker(render::kPillarVisual, &geometry::makePillarVisual);
  // The device draws only in a scene and with a vertex shader set.
  w.device->beginScene();
  const uint32_t code = 0x12345678;
  d3d9::VertexShader9* program = nullptr;
  w.device->createVertexShader(&code, sizeof code, &program);
  w.device->setVertexShader(program);

  // Keeps the visuals alive until the mesh cache has been counted.
  std::vector<render::Visual*> made;
  const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < decors.size(); ++i) {
    const auto& d = decors[i];
    DecorReport r;
    r.name = d.word;
    const float* p = d.position;
    // A beam's mesh stands along y like a pillar's; its owner lays it along x.
    const bool beam = d.word == "crossbeam" || d.word == "CROSSBEAM";
    // Each group of four is a row: the images of x, y and z, then the position. For a beam at (5,
    // 1, 3), the mesh point (0, 2, 0) goes to (2, 0, 0) and ends at (7, 1, 3).
    const float matrix[16] = {beam ? 0.0f : 1.0f,
                              beam ? -1.0f : 0.0f,
                              0,
                              0,
                              beam ? 1.0f : 0.0f,
                              beam ? 0.0f : 1.0f,
                              0,
                              0,
                              0,
                              0,
                              1,
                              0,
                              p[0],
                              p[1],
                              p[2],
                              1};
    const std::u16string word = platform::utf8ToUtf16(d.word);
    // Read before the visual is made, so terrainDraws covers both making and drawing it.
    const uint32_t before = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
    render::Visual* visual = visuals.createEffectInstance(room.id(), d.column, render::kPillarVisual, word.c_str());
    auto* pillar = dynamic_cast<geometry::PillarVisual*>(visual);
    // When no pillar visual comes back, the report keeps its defaults, with result false and
    // counts of -1, and is still added to the list.
    if (pillar) {
      render::ExtentBoxList boxes;
      r.result = pillar->drawVisual(matrix, &boxes, nullptr, colour, colour, 0, nullptr, -1, room.id(), 0, false);
      r.shape = pillar->shape, r.style = pillar->style;
      r.vertices = pillar->vertexCount, r.triangles = pillar->triangleCount;
      r.mesh = pillar->meshId;
      std::memcpy(r.box, pillar->localBox.min, sizeof(float) * 3);
      std::memcpy(r.box + 3, pillar->localBox.max, sizeof(float) * 3);
      // If the draw adds no box, worldBox stays all zeros.
      if (boxes.count > 0) {
        std::memcpy(r.worldBox, boxes.overallMin, sizeof(float) * 3);
        std::memcpy(r.worldBox + 3, boxes.overallMax, sizeof(float) * 3);
      }
      // The index keeps the view names distinct when a fixture lists the same word twice.
      r.view.name = "decor" + std::to_string(i);
      r.view.surfaceKind = 0;
      r.view.range = world::DrawRange{0, pillar->vertexCount, pillar->firstIndex, pillar->triangleCount};
      const render::TextureRecord* t = render::textureAt(pillar->texture);
      r.view.texture = t && t->name ? platform::utf16ToUtf8(t->name) : std::string();
      r.view.data = w.meshData(pillar->meshId);
      for (auto& v : r.view.data.vertices) {
        // The old values are saved first because v.x is overwritten before v.y is worked out from
        // it. Normals are turned but not moved, and z needs only the shift since the matrix leaves
        // that axis alone.
        const float x = v.x, y = v.y, nx = v.nx, ny = v.ny;
        v.x = x * matrix[0] + y * matrix[4] + p[0], v.y = x * matrix[1] + y * matrix[5] + p[1], v.z += p[2];
        v.nx = nx * matrix[0] + ny * matrix[4], v.ny = nx * matrix[1] + ny * matrix[5];
      }
      made.push_back(visual);
    }
    r.terrainDraws =
        geometry_testing::terrainDrawsBetween(before, core::gRandomChannels().randomChannelState(core::kRandomTerrain));
    // Has to come before the push, which moves the report away.
    ok = r.result && ok;
    reports.push_back(std::move(r));
  }
  const geometry::DecorMeshCache& cache = geometry::gDecorMeshCache();
  meshes.records = cache.count;
  meshes.capacity = cache.capacity;
  // references is added to, not set, so the caller should pass a summary that starts at zero.
  for (uint32_t k = 0; k < cache.count; ++k) meshes.references += cache.records[k].references;
  for (render::Visual* v : made) visuals.releaseEffectInstance(&v);

  w.device->endScene();
  // The program is taken off the device before its reference is released; it is null if creation
  // failed.
  w.device->setVertexShader(nullptr);
  if (program) program->release();
  return ok;
}

// Returns only the rows, without the enclosing brackets. No reports give an empty string;
// otherwise the text ends with a newline and two spaces, ready for the closing bracket.
std::string decorReportsJson(const std::vector<DecorReport>& reports) {
  std::string out;
  for (size_t i = 0; i < reports.size(); ++i) {
    const DecorReport& r = reports[i];
    static const char* const kShapes[] = {"pillar", "crossbeam", "rug"};
    // A decoration that was never made has shape -1 and is written as "none".
    const std::string shape = r.shape >= 0 && r.shape < 3 ? kShapes[r.shape] : "none";
    out += (i ? ",\n    " : "\n    ");
    out += "{\"name\": " + jsonString(r.name) + ", \"result\": " + (r.result ? "true" : "false") +
           ", \"shape\": " + jsonString(shape) + ", \"style\": " + std::to_string(r.style) +
           ", \"vertices\": " + std::to_string(r.vertices) + ", \"triangles\": " + std::to_string(r.triangles) +
           ", \"box\": " + boxJson(r.box) + ", \"worldBox\": " + (r.result ? boxJson(r.worldBox) : "null") +
           ", \"mesh\": " + std::to_string(r.mesh) + ", \"terrainDraws\": " + std::to_string(r.terrainDraws) + "}";
  }
  return reports.empty() ? out : out + "\n  ";
}

// Gives a complete JSON object, unlike decorReportsJson.
std::string decorMeshesJson(const DecorMeshSummary& m) {
  return "{\"records\": " + std::to_string(m.records) + ", \"capacity\": " + std::to_string(m.capacity) +
         ", \"references\": " + std::to_string(m.references) + "}";
}

}  // namespace geomview
