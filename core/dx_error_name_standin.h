#pragma once
// Stand-in until the renderer's result-code names land: every code reads as
// " Unknown error: 0x<code>". Delete this file and its .cpp when the real
// render/dx_error_name.h exists, and include that one instead.
#include <cstddef>
#include <cstdint>

namespace render {

void dxErrorName(int32_t code, char16_t* buffer, size_t size);

}  // namespace render
