#pragma once
// The writer through which builders put vertices and 16-bit indices straight
// into locked buffers; the renderer hands them out and takes them back.
#include <cstdint>

namespace render {

class VertexBatchWriter {
 public:
  void* vertexWritePointer() const { return vertexWrite; }
  uint8_t batchFlag() const { return indicesOpen; }
  void* indexWritePointer() const { return indexWrite; }
  // For a caller that wrote through the pointers itself.
  void addPendingVertices(uint32_t n) { pendingVertices += n; }
  void addPendingIndices(uint32_t n) { pendingIndices += n; }
  uint32_t vertexBaseOf() const { return vertexBase; }
  uint32_t indexBaseOf() const { return indexBase; }
  uint32_t pendingVertexCount() const { return pendingVertices; }
  uint32_t pendingIndexCount() const { return pendingIndices; }

  uint32_t pendingVertices = 0;
  uint32_t vertexBase = 0;
  uint32_t vertexCapacity = 0;
  int32_t slotIndex = -1;  // the slot, or for mesh writers the mesh id
  void* vertexWrite = nullptr;
  uint32_t pendingIndices = 0;
  uint32_t indexBase = 0;
  uint32_t indexCapacity = 0;
  int32_t writerTag = -1;
  uint8_t indicesOpen = 0;
  void* indexWrite = nullptr;
};

}  // namespace render
