/*
 * Captures a chain of return addresses and renders it as text. dumpStack has walkStack filter the
 * captured frames into gFrameBuffer, then passes them to formatStack, which builds one line at a
 * time through formatStackFrame and copies it over. The frame buffer, the line and the symbol
 * records have static storage instead of stack or heap, so a new dump overwrites the frames of the
 * last one and two dumps must not overlap. Modules are looked up during the walk, before any line
 * is formatted.
 */
#include "app/stack_dump.h"

#include "platform/dbghelp/stack_walk.h"

namespace app {

namespace dbg = platform::dbghelp;

uint64_t gFrameBuffer[kFrameBufferSize];
uint32_t gFrameCount = 0;
bool symbolOptionsSet = false;

namespace {

// Bounded appending without heap or locale: each step writes at most its
// own bound and never past the line.
class LineWriter {
 public:
  LineWriter(char16_t* out, size_t capacity) : out_(out), capacity_(capacity) { out_[0] = 0; }
  // Sets the budget for what follows, counted from the current length. It starts at zero, so
  // nothing can be written before the first step.
  void step(size_t bound) { stepEnd_ = length_ + bound; }
  // Drops what does not fit instead of failing. One place is kept back for the terminator, so the
  // text is a valid string after each unit.
  void unit(char16_t c) {
    if (length_ + 1 >= capacity_ || length_ >= stepEnd_) return;
    out_[length_++] = c;
    out_[length_] = 0;
  }
  void narrow(const char* s) {
    // Names are narrow text: bytes map to units one to one.
    for (; s && *s; ++s) unit(static_cast<unsigned char>(*s));
  }
  void hex16(uint64_t v) {
    for (int shift = 60; shift >= 0; shift -= 4) unit(u"0123456789ABCDEF"[(v >> shift) & 0xF]);
  }
  void decimal(int64_t v) {
    char digits[24];
    int n = 0;
    // Negated as an unsigned value because the most negative int64_t has no positive counterpart.
    // The digits come out lowest first and are written in reverse.
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0) unit(u'-');
    while (n > 0) unit(static_cast<char16_t>(digits[--n]));
  }
  size_t length() const { return length_; }

 private:
  char16_t* out_;
  size_t capacity_;
  size_t length_ = 0;
  size_t stepEnd_ = 0;
};

const char* afterLastSeparator(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}

}  // namespace

bool setSymbolOptions() {
  if (!symbolOptionsSet) {
    dbg::symSetOptions(dbg::symGetOptions() | dbg::SYMOPT_LOAD_LINES);
    symbolOptionsSet = true;
  }
  return true;
}

// walkStack ignores the result and calls this for its side effect: an address in a module that is
// not yet known makes the symbol source refresh, so that formatting finds the module later.
uint64_t loadModuleForAddress(void*, uint64_t address) {
  dbg::ModuleInfo module;
  if (dbg::symGetModuleInfo(address, &module)) return module.base;
  // Loaded since the source last looked: look again.
  if (dbg::symbolSource().refreshModules() && dbg::symGetModuleInfo(address, &module)) return module.base;
  return 0;
}

bool lineOfAddress(uint64_t address, uint32_t* displacement, dbg::LineInfo* line) {
  uint32_t own = 0;
  if (dbg::symGetLineFromAddr(address, &own, line)) {
    if (displacement) *displacement = own;
    return true;
  }
  // Line records mark the start of a statement, while a frame's address often lies inside one.
  // With a record at 0x1000, address 0x1005 is found at back = 5. The test against the address
  // keeps the subtraction from wrapping below zero.
  for (uint32_t back = 1; back <= 99 && back <= address; ++back) {
    if (dbg::symGetLineFromAddr(address - back, &own, line)) {
      if (displacement) *displacement = back;
      return true;
    }
  }
  return false;
}

// The bounds of the steps add up to 1024 + 32 + 3 x 1024 + 2 = 4130 units, which with the
// terminator is exactly kStackLineSize. A long name is therefore cut within its own step and the
// closing CR LF still fits. Raising a bound means raising that constant too.
size_t formatStackFrame(uint64_t address, int indent, char16_t* line) {
  if (!line) return 0;
  LineWriter w(line, kStackLineSize);
  w.step(1024);
  for (int i = 0; i < indent; ++i) w.unit(u' ');
  w.step(32);
  w.narrow("0x");
  w.hex16(address);
  w.unit(u' ');

  w.step(1024);
  dbg::ModuleInfo module;
  if (dbg::symGetModuleInfo(address, &module)) {
    w.narrow(afterLastSeparator(module.imageName));
    w.narrow(": ");
  } else {
    w.narrow("<unknown module>: ");
  }

  w.step(1024);
  static dbg::SymbolInfo symbol;  // a name of 260 characters: kept off the signal stack
  uint64_t displacement = 0;
  const bool known = dbg::symGetSymFromAddr(address, &displacement, &symbol);
  if (known) {
    w.narrow(symbol.name);
    if (displacement != 0) {
      w.narrow(" + ");
      w.decimal(static_cast<int64_t>(displacement));
      w.narrow(" bytes");
    }
  } else {
    w.narrow("<unknown symbol>");
  }

  static dbg::LineInfo source;
  uint32_t lineDisplacement = 0;
  // The source line is looked for only when the symbol was found; an unknown symbol ends the line
  // there.
  if (known && lineOfAddress(address, &lineDisplacement, &source)) {
    w.step(1024);
    w.narrow(" -- ");
    w.narrow(source.fileName);
    w.narrow(", Line ");
    w.decimal(source.lineNumber);
    if (lineDisplacement != 0) {
      w.narrow(" + ");
      w.decimal(lineDisplacement);
      w.narrow(" bytes");
    }
  }
  w.step(2);
  w.unit(u'\r');
  w.unit(u'\n');
  return w.length();
}

void formatStack(const uint64_t* frames, uint32_t byteCount, char16_t* text, size_t capacity, int indent) {
  if (!frames || !text || capacity < 4 || !setSymbolOptions()) return;
  static char16_t line[kStackLineSize];
  size_t used = 0;
  text[0] = 0;
  const uint32_t count = byteCount / 8;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t n = formatStackFrame(frames[i], indent, line);
    // Only whole lines are copied, with one unit left for the terminator; the first line that does
    // not fit ends the list.
    if (capacity - used < n + 1) break;
    for (size_t k = 0; k < n; ++k) text[used + k] = line[k];
    used += n;
    text[used] = 0;
  }
  if (capacity - used >= 3) {
    text[used++] = u'\r';
    text[used++] = u'\n';
    text[used] = 0;
  } else {
    // With fewer than three units left, the ending is written over the tail of the text, so even a
    // full buffer closes with a line break and terminator. The minimum capacity of 4 keeps these
    // indexes in range.
    text[capacity - 3] = u'\r';
    text[capacity - 2] = u'\n';
    text[capacity - 1] = 0;
  }
}

// Both skip and limit count from the first captured frame, so skip 2 with limit 5 keeps frames 2,
// 3 and 4, not five frames. Negative values count as 0, and zero addresses are left out. A context
// that yields no frames still returns the buffer, with a byte count of 0; callers must check the
// count as well as the pointer.
const uint64_t* walkStack(uint32_t* byteCount, int skip, const void* context, int limit) {
  gFrameCount = 0;
  if (byteCount) *byteCount = 0;
  setSymbolOptions();
  static uint64_t walked[kMaxWalkedFrames];
  const size_t n = dbg::captureFrames(context, walked, kMaxWalkedFrames);
  if (n == 0 && !context) return nullptr;
  for (size_t k = 0; k < n; ++k) {
    const size_t s = static_cast<size_t>(skip < 0 ? 0 : skip);
    const size_t m = static_cast<size_t>(limit < 0 ? 0 : limit);
    if (m != 0 && k > m) break;
    if ((s == 0 || k >= s) && (m == 0 || k < m) && walked[k] != 0 && gFrameCount < kFrameBufferSize) {
      loadModuleForAddress(nullptr, walked[k]);
      gFrameBuffer[gFrameCount++] = walked[k];
    }
  }
  if (byteCount) *byteCount = gFrameCount * 8;
  return gFrameBuffer;
}

// The text is emptied first, so a walk that finds nothing leaves an empty string and not the
// previous content.
void dumpStack(char16_t* text, size_t capacity, int skip, int indent, const void* context, int limit) {
  if (text && capacity > 0) text[0] = 0;
  uint32_t bytes = 0;
  const uint64_t* frames = walkStack(&bytes, skip, context, limit);
  if (!frames || bytes == 0) return;
  formatStack(frames, bytes, text, capacity, indent);
}

}  // namespace app
