// Operations of the Direct3D renderer whose bodies are not built yet: each
// writes its log line once and returns its failure value (false, null, -1
// or 0) without effect. The stand-ins that device creation calls follow
// first; they only name their call.
#include "core/call_trace.h"
#include "render/d3d9_renderer.h"

namespace render {

void D3D9Renderer::takeScreenshot() { notAvailable(u"takeScreenshot"); }

namespace d3d9 = platform::d3d9;

bool D3D9Renderer::drawBox(const float*, const float*, const float*, const float*, float) {
  notAvailable(u"drawBox");
  return false;
}

bool D3D9Renderer::drawScreenLine(const float*, const float*, const float*, float, float) {
  notAvailable(u"drawScreenLine");
  return false;
}

bool D3D9Renderer::drawScreenQuad(const int32_t*, int32_t, const char16_t*, TextureHandle, int32_t, const float*, float, float, const float*, bool, const float*, const float*) {
  notAvailable(u"drawScreenQuad");
  return false;
}


bool D3D9Renderer::drawDebugLineStrip(const PointArray&, const float*) {
  notAvailable(u"drawDebugLineStrip");
  return false;
}

bool D3D9Renderer::drawDebugCrosses(const PointArray&, const float*) {
  notAvailable(u"drawDebugCrosses");
  return false;
}

bool D3D9Renderer::drawLine(const float*, const float*, const float*) {
  notAvailable(u"drawLine");
  return false;
}

RoomGeometrySlot* D3D9Renderer::acquireRoomGeometrySlot(int32_t* slot, uint32_t) {
  notAvailable(u"acquireRoomGeometrySlot");
  if (slot) *slot = -1;
  return nullptr;
}

VertexBatchWriter* D3D9Renderer::lockGeometryBatch(uint32_t, int32_t, uint32_t) {
  notAvailable(u"lockGeometryBatch");
  return nullptr;
}

bool D3D9Renderer::commitGeometryBatch(uint32_t, VertexBatchWriter*, uint32_t) {
  notAvailable(u"commitGeometryBatch");
  return false;
}

void D3D9Renderer::releaseRoomGeometrySlot(uint32_t, int32_t) {
  notAvailable(u"releaseRoomGeometrySlot");
}

bool D3D9Renderer::drawGeometryBatch(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureHandle, const float*, const float*, const float*) {
  notAvailable(u"drawGeometryBatch");
  return false;
}

bool D3D9Renderer::beginQuadBatch(int32_t, uint32_t, uint32_t) {
  notAvailable(u"beginQuadBatch");
  return false;
}

bool D3D9Renderer::appendQuad(int32_t, uint32_t, float, float, float, const float*, const float*, const float*, const float*, const float*, float, float, const float*) {
  notAvailable(u"appendQuad");
  return false;
}

bool D3D9Renderer::endQuadBatch(int32_t, uint32_t, int32_t*, int32_t*, int32_t*, int32_t*) {
  notAvailable(u"endQuadBatch");
  return false;
}

int32_t D3D9Renderer::getGeometrySlotStats(int32_t, int32_t*, uint32_t*) {
  notAvailable(u"getGeometrySlotStats");
  return 0;
}

bool D3D9Renderer::drawAimingMark() {
  notAvailable(u"drawAimingMark");
  return false;
}

bool D3D9Renderer::restoreMainTarget() {
  notAvailable(u"restoreMainTarget");
  return false;
}

void D3D9Renderer::beginDepthPrepass() {
  notAvailable(u"beginDepthPrepass");
}

void D3D9Renderer::beginColorPass() {
  notAvailable(u"beginColorPass");
}




VertexBatchWriter* D3D9Renderer::createDynamicMesh(uint32_t, int32_t*, uint32_t, uint32_t, bool) {
  notAvailable(u"createDynamicMesh");
  return nullptr;
}

int32_t D3D9Renderer::createMesh(int32_t* id, uint32_t, uint32_t, uint32_t, bool, bool, uint32_t) {
  notAvailable(u"createMesh");
  if (id) *id = -1;
  return -1;
}

VertexBatchWriter* D3D9Renderer::lockMesh(uint32_t, int32_t, uint32_t, bool, uint32_t) {
  notAvailable(u"lockMesh");
  return nullptr;
}

void D3D9Renderer::unlockMesh(VertexBatchWriter*) {
  notAvailable(u"unlockMesh");
}

VertexBatchWriter* D3D9Renderer::lockMeshIndices(int32_t, uint32_t) {
  notAvailable(u"lockMeshIndices");
  return nullptr;
}

void D3D9Renderer::unlockMeshIndices(VertexBatchWriter*) {
  notAvailable(u"unlockMeshIndices");
}

void D3D9Renderer::releaseMesh(int32_t*) {
  notAvailable(u"releaseMesh");
}

void D3D9Renderer::meshCounts(int32_t, uint32_t*, uint32_t*) {
  notAvailable(u"meshCounts");
}

bool D3D9Renderer::drawMesh(int32_t, uint32_t, uint32_t, uint32_t, TextureHandle, const float*, const float*, const float*) {
  notAvailable(u"drawMesh");
  return false;
}






void D3D9Renderer::drawShadowQuad(const float*, const float*, float, float, TextureHandle) {
  notAvailable(u"drawShadowQuad");
}

void D3D9Renderer::drawColourFaceQuadA(const float*, const float*, const float*, const float*) {
  notAvailable(u"drawColourFaceQuadA");
}

void D3D9Renderer::drawColourFaceQuadB(const float*, const float*, const float*, const float*) {
  notAvailable(u"drawColourFaceQuadB");
}

void D3D9Renderer::drawColourFaceQuadC(const float*, const float*, const float*, const float*) {
  notAvailable(u"drawColourFaceQuadC");
}

void D3D9Renderer::drawTexturedQuad(const float*, TextureHandle, const float*, const float*, const float*, const float*, const float*, float, float) {
  notAvailable(u"drawTexturedQuad");
}

void D3D9Renderer::drawTexturedFaceQuadA(const float*, TextureHandle, const float*, const float*, const float*, const float*) {
  notAvailable(u"drawTexturedFaceQuadA");
}

void D3D9Renderer::drawTexturedFaceQuadB(const float*, TextureHandle, const float*, const float*, const float*, const float*) {
  notAvailable(u"drawTexturedFaceQuadB");
}

void D3D9Renderer::drawTexturedFaceQuadC(const float*, TextureHandle, const float*, const float*, const float*, const float*) {
  notAvailable(u"drawTexturedFaceQuadC");
}

bool D3D9Renderer::drawDecalQuad(const float*, const float*, const float*, const float*, const float*, const float*, TextureHandle) {
  notAvailable(u"drawDecalQuad");
  return false;
}

bool D3D9Renderer::drawBillboard(TextureHandle, const float*, float, float, float, uint32_t) {
  notAvailable(u"drawBillboard");
  return false;
}

bool D3D9Renderer::drawParticles(const float*, const float*, std::span<Particle* const>, TextureHandle) {
  notAvailable(u"drawParticles");
  return false;
}

void D3D9Renderer::setColorWrite(bool) {
  notAvailable(u"setColorWrite");
}



void D3D9Renderer::setDepthFunction(int32_t) {
  notAvailable(u"setDepthFunction");
}

int32_t D3D9Renderer::depthFunction() {
  notAvailable(u"depthFunction");
  return 3;
}

int32_t D3D9Renderer::formatAdapterStats(const int32_t*, int32_t) {
  notAvailable(u"formatAdapterStats");
  return 0;
}

int32_t D3D9Renderer::offsetRectForScreenHeight(int32_t*) {
  notAvailable(u"offsetRectForScreenHeight");
  return 0;
}

int32_t D3D9Renderer::offsetPointForScreenHeight(int32_t*) {
  notAvailable(u"offsetPointForScreenHeight");
  return 0;
}

float D3D9Renderer::depthBias() {
  notAvailable(u"depthBias");
  return 0.0f;
}

void D3D9Renderer::setDepthBias(float) {
  notAvailable(u"setDepthBias");
}




}  // namespace render
