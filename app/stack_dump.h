#pragma once
// Stack dumps: the current thread's frames (or those of a signal's context)
// as text, one line a frame with its module, symbol, source file and line.
// Every function here is safe inside a signal handler while the symbol
// source in use is (the crash handler installs one that is).
#include <cstddef>
#include <cstdint>

#include "platform/dbghelp/symbol_handler.h"

namespace app {

constexpr size_t kFrameBufferSize = 4096;
constexpr int kMaxWalkedFrames = 512;
// A frame line: indent and address (32), module, symbol and line (1024 each), CR LF.
constexpr size_t kStackLineSize = 32 + 1024 * 4 + 3;

extern uint64_t gFrameBuffer[kFrameBufferSize];
extern uint32_t gFrameCount;
extern bool symbolOptionsSet;

// Adds line numbers to the symbol options, once; true.
bool setSymbolOptions();
// Base of the module holding the address, loading it when it is new; 0 when
// the address is in no module.
uint64_t loadModuleForAddress(void* process, uint64_t address);
// The source line of the address or of one up to 99 bytes before it; the
// displacement is the distance stepped back (the line's own when found at
// the address itself).
bool lineOfAddress(uint64_t address, uint32_t* displacement, platform::dbghelp::LineInfo* line);
// One frame's line into `line` (kStackLineSize units); its length.
size_t formatStackFrame(uint64_t address, int indent, char16_t* line);
// Lines of the frames (byteCount / 8 of them) into text, bounded by capacity.
void formatStack(const uint64_t* frames, uint32_t byteCount, char16_t* text, size_t capacity, int indent);
// Fills the frame buffer, skipping `skip` frames and keeping those below
// `limit` (0: no limit); `context` is a signal's context or null for here.
// Null when the thread's context cannot be read.
const uint64_t* walkStack(uint32_t* byteCount, int skip, const void* context, int limit);
void dumpStack(char16_t* text, size_t capacity, int skip, int indent, const void* context, int limit);

}  // namespace app
