#pragma once
// Bounded formatting of wide text with the meanings the game's formats were
// written for: %s and %c take wide text, %S and %hs narrow text; %d %i %u %x
// %X %o and their l forms are 32-bit, %lld/%I64d 64-bit; %f %e %g with
// three-digit exponents; flags "-+0 #", widths and precisions (also "*",
// and precision on integers as a minimum digit count).
#include <cstdarg>
#include <cstddef>

namespace core {

// Writes at most size - 1 units and always terminates; returns the length of
// what stands in the buffer. A size of 2^31 or more writes nothing and
// returns the length of the text already in the buffer.
size_t formatString(char16_t* out, size_t size, const char16_t* format, ...);
size_t formatStringV(char16_t* out, size_t size, const char16_t* format, va_list args);

// The same with a narrow format and narrow output (bytes as code units).
size_t formatNarrow(char* out, size_t size, const char* format, ...);
size_t formatNarrowV(char* out, size_t size, const char* format, va_list args);

}  // namespace core
