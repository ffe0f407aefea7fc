/*
 * Measures a prop model's mesh for stretching and checks that a batch can take the whole model.
 */
#include "geometry/openings/prop_mesh.h"

namespace geometry {

bool readPropMesh(int32_t id, PropMesh& out) {
  out = PropMesh{};
  out.model = render::propModelById(id);
  const bool meshed =
      out.model &&
      render::propModelMesh(out.model, &out.vertexCount, &out.vertices, &out.indexCount, &out.indices, &out.box) &&
      out.vertices;
  // The sizes are worked out even when the read failed, so only the result tells whether they
  // count. Depth is not tested, so a flat model passes.
  out.width = out.box.max[0] - out.box.min[0];
  out.height = out.box.max[1] - out.box.min[1];
  out.depth = out.box.max[2] - out.box.min[2];
  return meshed && out.width > 0.0f && out.height > 0.0f;
}

bool writerHolds(const render::VertexBatchWriter& writer, uint32_t vertices, uint32_t indices) {
  // The sum is done in 64 bits so that it cannot wrap and pass by mistake.
  const bool vertexRoom = writer.vertexWrite && uint64_t{writer.vertexBase} + writer.pendingVertices + vertices <=
                                                    uint64_t{writer.vertexCapacity};
  const bool indexRoom =
      indices == 0 || (writer.indexWrite &&
                       uint64_t{writer.indexBase} + writer.pendingIndices + indices <= uint64_t{writer.indexCapacity});
  return vertexRoom && indexRoom;
}

}  // namespace geometry
