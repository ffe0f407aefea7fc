#pragma once
// The decorations a fixture lists: its column records added to the room, and
// each decoration made as a kind-2 visual through the visual manager and
// drawn at its room point, so that its mesh shows in the viewer's files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/d3d9_renderer.h"
#include "tests/geometry/support/geometry_world.h"
#include "tools/geomview/room_dump.h"

namespace geomview {

// What one decoration built and drew.
struct DecorReport {
  std::string name;
  bool result = false;  // made and drawn
  int32_t shape = -1, style = -1;
  int32_t vertices = -1, triangles = -1;
  float box[6] = {};       // its own space
  float worldBox[6] = {};  // after the draw
  int32_t mesh = -1;
  int64_t terrainDraws = 0;
  RangeView view;  // the mesh moved to its room point
};

// The shared meshes when the decorations were drawn.
struct DecorMeshSummary {
  uint32_t records = 0, capacity = 0, references = 0;
};

// A renderer whose draws bind no shader: the device records them and nothing
// is shown, so a decoration's draw and its boxes run as in the game.
std::unique_ptr<render::D3D9Renderer> makeViewerRenderer(platform::d3d9::RecordingDirect3D* d3d,
                                                         platform::d3d9::RecordingDevice* device);

// Adds the columns, then makes, draws and gives back each decoration. False
// when a texture or a decoration fails (every one is still reported).
bool buildFixtureDecor(geometry_testing::GeometryWorld& w, world::Room& room,
                       const std::vector<geometry_testing::FixtureColumn>& columns,
                       const std::vector<geometry_testing::FixtureDecor>& decors, std::vector<DecorReport>& reports,
                       DecorMeshSummary& meshes);

std::string decorReportsJson(const std::vector<DecorReport>& reports);
std::string decorMeshesJson(const DecorMeshSummary& meshes);

}  // namespace geomview
