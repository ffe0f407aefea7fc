#pragma once
// Writing a surface to an image file (D3DXSaveSurfaceToFile) as BMP or
// JPEG, on stb_image_write. The rows go out top first, as the surface holds
// them.
#include <cstdint>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3dx/d3dx_texture_file.h"

namespace platform::d3dx {

// Saves the whole surface (the rectangle must be null) to the UTF-8 path.
// Surfaces that cannot be locked (targets, the back buffer) are read through
// a system-memory copy. Formats: X8R8G8B8, A8R8G8B8 and R5G6B5; no palette.
// D3DERR_INVALIDCALL for what it does not handle, E_FAIL when the file
// cannot be written, the device's result when reading the pixels fails.
HResult saveSurfaceToFile(const char* path, uint32_t fileFormat, d3d9::Surface9* surface, const void* palette,
                          const d3d9::Rect* rect);

}  // namespace platform::d3dx
