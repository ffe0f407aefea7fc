#pragma once
// One line of the on-screen text feeds (the notice list and the message
// list), how a line is made from a format, and where the feeds draw.
#include <cstdarg>
#include <cstdint>

#include "core/ptr_array.h"
#include "render/font_cache.h"

namespace ui {

inline constexpr uint32_t kNoticeTextLength = 256;  // 255 characters and a terminator
inline constexpr float kNoticeLife = 4.0f;
inline constexpr float kMessageFade = 0.8f;
// At most this many lines of a feed are handled a frame.
inline constexpr uint32_t kLinesPerFrame = 6;
inline constexpr int32_t kNoticeFont = 1;

// The program's default text and shadow colours.
inline constexpr float kDefaultTextColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr float kDefaultShadowColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};

struct NoticeRecord {
  char16_t text[kNoticeTextLength] = {};
  float life = kNoticeLife;
  float textColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float shadowColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float fadeIn = 0.0f;
  float fadeOut = 0.0f;
};

// A feed: its records, oldest first, owned by the list.
using NoticeFeed = core::PtrArray<NoticeRecord>;

// Appends a new record with both fade times at `fade`, its text formatted
// into at most 255 characters (cut, never overrun).
void appendNotice(NoticeFeed& feed, float fade, const char16_t* format, va_list args);
// Frees the record at the index; the later ones move down.
void removeNoticeAt(NoticeFeed& feed, uint32_t index);
// Every record and the storage freed; the growth step kept.
void clearNoticeFeed(NoticeFeed& feed);
// Whether a front-end screen (menus, character creation, world map, ...) is
// open; the feeds neither age nor draw then.
bool frontEndScreenOpen();

// Draws a feed's line: the rectangle, the alignment code of drawText, the
// text and colours. The font cache's drawText unless a test installs another.
using NoticeDrawer = void (*)(const render::TextRect& rect, int32_t alignment, const char16_t* text,
                              const float colour[4], const float shadowColour[4]);
void setNoticeDrawer(NoticeDrawer drawer);  // null: the font cache
void drawNoticeLine(const render::TextRect& rect, int32_t alignment, const char16_t* text, float alpha);

}  // namespace ui
