#pragma once
// Short names of the result codes of Direct3D, D3DX, DirectInput and COM,
// for error boxes and log lines.
#include <cstddef>
#include <cstdint>

namespace platform::d3d9 {

// The code's name, or "Unknown error" for a code the table does not hold.
const char16_t* dxErrorText(int32_t code);

// Writes " <name>: 0x<code>" (the code in upper-case hexadecimal without
// leading zeros) into a buffer of `size` characters, cut to fit and always
// terminated; returns the buffer.
char16_t* dxErrorName(int32_t code, char16_t* buffer, size_t size);

}  // namespace platform::d3d9
