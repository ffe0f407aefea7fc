#pragma once
// The renderer's error line for a failed device call: "d3d error. %s(%ld)
// Error 0x%X" with the renderer's source name, the number of the call site
// and the result code, or "d3d error. %s(%ld)" where no code exists. The
// numbers are fixed per call site so that the lines stay the same from build
// to build; a new call site takes a new number and never reuses one.
#include <cstdint>

#include "platform/system/win_types.h"

namespace render {

inline constexpr char16_t kRendererSourceName[] = u"d3d9_renderer.cpp";

enum class D3dCallSite : int32_t {
  ReadDeviceCaps = 1,
  ReadBackBuffer = 2,
  ReadBackBufferDesc = 3,

  // Shader programs bound through the state cache.
  ActivateVertexShader = 101,
  ActivatePixelShader = 102,

  // Dynamic and static buffers.
  CreateVertexBuffer = 201,
  CreateIndexBuffer = 202,
  IndexCapacityTooLarge = 203,
  BufferWithoutDevice = 204,
  LockVertices = 205,
  UnlockVertices = 206,
  LockIndices = 207,
  UnlockIndices = 208,
  LockLargerThanVertexBuffer = 209,
  LockLargerThanIndexBuffer = 210,

  // The text batch.
  TextBatchNoPlayerUnit = 221,
  TextBatchDeclaration = 222,
  TextBatchStream = 223,
  TextBatchDraw = 224,

  // Vertex declarations and device resources.
  DeclarationsWithoutDevice = 301,
  CreateLitDeclaration = 302,
  CreateEntityDeclaration = 303,
  CreateColorDeclaration = 304,
  CreateDualUvDeclaration = 305,
  ReadBackBufferSurface = 306,
  CreateCompletionQuery = 307,
  DeviceResourcesWithoutDevice = 308,

  // Frame begin, end and present.
  FrameWithoutDevice = 401,
  TestCooperativeLevel = 402,
  ClearFrame = 403,
  ReadRenderTarget = 404,
  BeginScene = 405,
  EndScene = 406,
  IssueCompletionQuery = 407,
  ReadCompletionQuery = 408,
  Present = 409,
  DeviceLostAfterRecreate = 410,

  // Debug shapes.
  DebugShapeWithoutDevice = 501,
  DebugShapeBinding = 502,
  DebugShapeDeclaration = 503,
  DebugShapeStream = 504,
  DebugShapeDraw = 505,
};

void logD3dError(D3dCallSite site, platform::HResult result);
void logD3dFailure(D3dCallSite site);

}  // namespace render
