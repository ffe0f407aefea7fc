#include "render/device_stats.h"

#include "core/format_string.h"
#include "core/text_helpers.h"
#include "render/d3d9_renderer.h"
#include "render/font_cache.h"

namespace render {

namespace {

const char16_t* busModeText(int32_t mode) {
  switch (mode) {
    case 1: return u"PCI";
    case 4: return u"AGP";
    // Also catches the -1 of an unanswered query.
    default: return u"UNKNOWN";
  }
}

StatsTextObserver gObserver = nullptr;

// Draws each of three lines, stepping the rectangle down by lineHeight.
template <class Format>
int32_t drawThreeLines(const int32_t* rect, int32_t lineHeight, Format format) {
  // Without a rectangle nothing is formatted, drawn or observed, and the result is 0.
  if (!rect) return 0;
  TextRect r{rect[0], rect[1], rect[2], rect[3]};
  bool drawn = false;
  char16_t text[kAdapterLineSize];
  for (int line = 0; line < 3; ++line) {
    format(line, text, kAdapterLineSize);
    // Overwritten on each pass, so a failure on the first or second line does not show in the
    // result.
    drawn = gFontCache().drawText(r, 1, kStatsFont, text, kStatsColour, false, kStatsShadowColour);
    // Called even when the draw failed. The text lives in a buffer that the next line overwrites,
    // so an observer that wants to keep it must copy it.
    if (gObserver) gObserver(r, text);
    r.top += lineHeight;
    // With a line height of 16, a top of 10 becomes 26 and the bottom 42. The first line still
    // uses the caller's own bottom.
    r.bottom = r.top + lineHeight;
  }
  return drawn ? 1 : 0;
}

}  // namespace

void setStatsTextObserver(StatsTextObserver observer) { gObserver = observer; }

void formatAdapterLine(int line, const platform::d3d9::AdapterIdentifier& adapter, const int32_t nvInfo[6],
                       char16_t* out, uint32_t size) {
  switch (line) {
    case 0: core::narrowToWide(out, adapter.driver, size); break;
    case 1: core::narrowToWide(out, adapter.description, size); break;
    default:
      // nvInfo holds the answers to codes 1, 3, 5, 2, 7, 8 in that order:
      // bus mode, transfer rate, aperture, video memory, GPUs, SLI GPUs.
      core::formatString(out, size, u"Mode:%s   Rate:%ld   AGP/NLVM:%ld   LVM:%ld   GPUs:%ld   SLI:%ld",
                         busModeText(nvInfo[0]), nvInfo[1], nvInfo[2], nvInfo[3], nvInfo[4], nvInfo[5]);
      break;
  }
}

void formatResourceStatsLine(int line, const char16_t* typeName, const ResourceStats& s, char16_t* out, uint32_t size) {
  switch (line) {
    case 0:
      // A null type name prints as empty text, since %s needs a valid string.
      core::formatString(out, size, u"%s  Thrash?%ld  Downloaded:%ld  Evicts:%ld  CreatedInVidMem:%ld  LastPri:%ld",
                         typeName ? typeName : u"", s.thrashing, s.approxBytesDownloaded, s.numEvicts, s.numVidCreates,
                         s.lastPri);
      break;
    case 1:
      core::formatString(out, size, u"     NumUsed:%ld  NumUsedInVidMem:%ld", s.numUsed, s.numUsedInVidMem);
      break;
    // Any number other than 0 and 1 gives the third line.
    default:
      core::formatString(out, size, u"WorkingSet:%ld  Bytes:%ld  MgdObjects:%ld  Bytes:%ld", s.workingSet,
                         s.workingSetBytes, s.totalManaged, s.totalBytes);
      break;
  }
}

int32_t D3D9Renderer::formatAdapterStats(const int32_t* rect, int32_t lineHeight) {
  return drawThreeLines(rect, lineHeight, [this](int line, char16_t* out, uint32_t size) {
    formatAdapterLine(line, adapterIdentifier, nvInfo, out, size);
  });
}

int32_t drawResourceStats(const int32_t* rect, const char16_t* typeName, const ResourceStats& stats,
                          int32_t lineHeight) {
  // Capturing by reference works here because the formatter runs only before drawThreeLines
  // returns.
  return drawThreeLines(rect, lineHeight, [&](int line, char16_t* out, uint32_t size) {
    formatResourceStatsLine(line, typeName, stats, out, size);
  });
}

}  // namespace render
