/*
 * Writes a fixed text and the code in hexadecimal, cast to unsigned so that a negative code shows
 * its bit pattern.
 */
#include "core/dx_error_name_standin.h"

#include "core/format_string.h"

namespace render {

void dxErrorName(int32_t code, char16_t* buffer, size_t size) {
  core::formatString(buffer, size, u" %s: 0x%X", u"Unknown error", static_cast<uint32_t>(code));
}

}  // namespace render
