#pragma once
// A prop model's mesh as the openings stretch it over a slot, and whether a
// writer can take all of it.
#include <cstdint>

#include "render/prop_model_registry.h"
#include "render/vertex_batch_writer.h"

namespace geometry {

struct PropMesh {
  render::PropModelRecord* model = nullptr;
  uint32_t vertexCount = 0, indexCount = 0;
  render::EntityVertex* vertices = nullptr;
  uint16_t* indices = nullptr;
  render::ExtentBox box;
  float width = 0.0f, height = 0.0f, depth = 0.0f;  // of the box
};

// False when the id names no model, its mesh cannot be read, or its box has
// no width or height to stretch.
bool readPropMesh(int32_t id, PropMesh& out);

// Whether the open batch has room for that many more vertices and indices:
// a model is appended whole or not at all, so that no index points past the
// vertices written.
bool writerHolds(const render::VertexBatchWriter& writer, uint32_t vertices, uint32_t indices);

}  // namespace geometry
