/*
 * Turns format numbers into memory sizes, primitive counts into vertex counts, and picks the
 * backing behind the Direct3D object. Pitch and row helpers branch on block compression, so that
 * their product is the size of a level. The installed factory is process-wide state that
 * Direct3DCreate9 reads on each call, so install one before creating the object.
 */
#include <utility>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/gl_d3d9.h"

namespace platform::d3d9 {

uint32_t formatBits(uint32_t format) {
  switch (format) {
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8: return 8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
    case D3DFMT_INDEX16:
    case D3DFMT_R16F: return 16;
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_INDEX32:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F: return 32;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F: return 64;
    case D3DFMT_A32B32G32R32F: return 128;
    case D3DFMT_DXT1: return 4;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return 8;
    default: return 0;
  }
}

bool isBlockCompressed(uint32_t format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

bool isDepthFormat(uint32_t format) {
  return format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32 || format == D3DFMT_D15S1 || format == D3DFMT_D24S8 ||
         format == D3DFMT_D24X8 || format == D3DFMT_D16;
}

uint32_t formatPitch(uint32_t format, uint32_t width) {
  // Partial blocks round up: a DXT1 row 5 texels wide takes (5 + 3) / 4 = 2 blocks, 16 bytes.
  if (isBlockCompressed(format)) return ((width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
  return width * (formatBits(format) / 8);
}

uint32_t formatRows(uint32_t format, uint32_t height) { return isBlockCompressed(format) ? (height + 3) / 4 : height; }

uint32_t verticesForPrimitives(uint32_t primitiveType, uint32_t primitiveCount) {
  // Without this, zero primitives would give a strip 2 vertices and a line strip 1.
  if (primitiveCount == 0) return 0;
  switch (primitiveType) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return primitiveCount * 2;
    case D3DPT_LINESTRIP: return primitiveCount + 1;
    case D3DPT_TRIANGLELIST: return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
    default: return 0;
  }
}

namespace {
// A function-local static is built on first use, so installing works even during static
// initialisation elsewhere.
Direct3DFactory& factory() {
  static Direct3DFactory installed;
  return installed;
}
}  // namespace

void installDirect3DFactory(Direct3DFactory f) { factory() = std::move(f); }

// The OpenGL backing unless a test installed another.
Direct3D9* Direct3DCreate9(uint32_t sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  // An empty std::function tests false, which selects the OpenGL backing.
  return factory() ? factory()() : createGlDirect3D();
}

}  // namespace platform::d3d9
