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
  InitializingDevice = 4,
  LoadLibrary = 5,
  FindCreateFunction = 6,
  CreateDirect3D = 7,
  AdapterIdentifier = 8,
  UnsupportedCard = 9,
  MultisampleCheck = 10,
  DeviceCapsForCreation = 11,
  CreateDevice = 12,
  ReloadAfterResetError = 13,
  NoDirect3D = 14,
  ReloadOnRecreate = 15,
  ListModes = 16,
  SetViewport = 17,
  ClearViewport = 18,
  RestoreGamma = 19,
  GetRenderTarget = 20,
  SetRenderTarget = 21,
  TextureSurfaceLevel = 22,
  RestoreRenderTarget = 23,
  CreateDepthSurface = 24,
  GetDepthSurface = 25,
  SetDepthSurface = 26,
  RestoreDepthSurface = 27,
  NoDevice = 28,
  FrameClear = 29,
  FrameBackBuffer = 30,
  BeginScene = 31,
  EndScene = 32,
  QueryIssue = 33,
  QueryRead = 34,
  Present = 35,
  DeviceTextureMissing = 36,
  SetCursorPosition = 37,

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

  // Frame begin (the other frame sites are above).
  TestCooperativeLevel = 402,

  // Debug shapes.
  DebugShapeWithoutDevice = 501,
  DebugShapeBinding = 502,
  DebugShapeDeclaration = 503,
  DebugShapeStream = 504,
  DebugShapeDraw = 505,

  // Screen draws and the main target of the room pre-pass.
  ScreenDrawWithoutDevice = 511,
  ScreenDrawBinding = 512,
  ScreenDrawDeclaration = 513,
  ScreenDrawStream = 514,
  ScreenDrawDraw = 515,
  TextureViewMissing = 516,
  SaveMainTarget = 517,
  SaveMainDepth = 518,
  RestoreMainTarget = 519,
  RestoreMainDepth = 520,

  // Shader sets and texture binding.
  ShaderFileMissing = 601,
  CompileVertexShader = 602,
  CreateVertexShader = 603,
  PixelShaderFileMissing = 604,
  CompilePixelShader = 605,
  CreatePixelShader = 606,
  BindTextureMissing = 611,

  // Device textures.
  TextureFileMissing = 701,
  TextureFormatCheck = 702,
  CreateTextureFromFile = 703,
  TextureAverageColour = 704,
  ArgbTextureMissing = 705,
  CreateArgbTexture = 706,
  DeviceTextureEntry = 707,

  // The font atlas's device texture.
  CreateFontTexture = 711,
  LockFontTextureMissing = 712,
  LockFontTexture = 713,
  UnlockFontTexture = 714,

  // Meshes and the room-geometry cache.
  MeshWriterUnavailable = 801,
  LockMeshMissing = 802,
  LockMeshIndicesMissing = 803,
  ReleaseMeshMissing = 804,
  UnlockMeshMissing = 805,
  UnlockMeshIndicesMissing = 806,
  DrawMeshNoId = 807,
  DrawMeshBinding = 808,
  DrawMeshMissing = 809,
  SlotOwnedByAnotherRoom = 810,
  CommitSlotOwnedByAnotherRoom = 811,
  QuadBatchSlot = 812,
  GeometryDeclaration = 813,
  GeometryStream = 814,
  GeometryIndices = 815,
  GeometryDraw = 816,
  MeshDeclaration = 817,
  MeshStream = 818,
  MeshIndices = 819,
  MeshDraw = 820,
  LockMeshVertices = 821,
  BindDrawTexture = 822,
  BindDrawTextureRecord = 823,
  BindDrawNoSet = 824,
  WorldDrawStream = 825,
  WorldDraw = 826,
  DecalTexture = 827,
  BillboardTexture = 828,
  DecalWithoutShader = 829,

  // Made device textures, access by id and the minimap blend.
  CreateRenderTargetTexture = 721,
  CreateDeviceTexture = 722,
  CreateFogTexture = 723,
  LockFogTexture = 724,
  LockDeviceTexture = 726,
  UnlockDeviceTexture = 727,
  MinimapMaskMissing = 728,

  // Texture copies and the player's body texture.
  CopyTextureMissing = 731,
  CopyTextureLevel = 732,
  CopySurfaceFormats = 733,
  CopySurfaceLock = 734,
  PlayerMissing = 735,
  PlayerTextureHandle = 736,
  PlayerTextureRecord = 737,
  PlayerTextureEntry = 738,
  CreatePlayerWorkTexture = 739,
  BodyItemRecord = 740,
  BodySurfaceLevel = 741,

  // Screenshots and the video-memory query.
  ScreenshotQueryIssue = 901,
  ScreenshotQueryRead = 902,
  ScreenshotQueryTimeout = 903,
  ScreenshotBackBuffer = 904,
  ScreenshotSave = 905,
  VideoMemoryLibrary = 906,
  VideoMemoryCreateFunction = 907,
  VideoMemoryCreate = 908,
  VideoMemoryAvailable = 909,

  // Post-processing helpers.
  PostTextureRectArgument = 921,
  PostTextureRectLevel = 922,
  PostTextureCoordsArgument = 923,
  PostTextureCoordsLevel = 924,
  PostQuadWithoutDevice = 925,
  PostQuadTarget = 926,
  PostQuadDraw = 927,
  PostCaptureLevel = 928,
  PostCaptureStretch = 929,
  PostGreyArgument = 930,
  PostGreyLock = 931,
};

// The same line with a note after it ("... can't find player").
void logD3dFailureNote(D3dCallSite site, const char16_t* note);
// The line of a texture that could not be made, with its description.
void logD3dTextureFailure(D3dCallSite site, platform::HResult result, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t format);

void logD3dError(D3dCallSite site, platform::HResult result);
void logD3dFailure(D3dCallSite site);

}  // namespace render
