/*
 * Creates, frees and draws the lines of a text feed and tells whether a front-end screen is open.
 * Records are made with new and owned by the feed, so both removal functions delete them before
 * touching the array. Drawing passes through one replaceable function pointer.
 */
#include "ui/notice_record.h"

#include "core/format_string.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

void drawWithFontCache(const render::TextRect& rect, int32_t alignment, const char16_t* text, const float colour[4],
                       const float shadowColour[4]) {
  render::gFontCache().drawText(rect, alignment, kNoticeFont, text, colour, true, shadowColour);
}

NoticeDrawer gDrawer = drawWithFontCache;

}  // namespace

void appendNotice(NoticeFeed& feed, float fade, const char16_t* format, va_list args) {
  auto* record = new NoticeRecord;
  record->fadeIn = fade;
  record->fadeOut = fade;
  core::formatStringV(record->text, kNoticeTextLength, format ? format : u"", args);
  // Keeps the text terminated even when formatting has filled all 256 places.
  record->text[kNoticeTextLength - 1] = 0;
  core::appendToPtrArray(feed, record);
}

void removeNoticeAt(NoticeFeed& feed, uint32_t index) {
  if (index >= feed.count) return;
  delete feed.items[index];
  core::removePtrArrayAt(feed, index);
}

void clearNoticeFeed(NoticeFeed& feed) {
  // The array holds plain pointers, so each record is deleted before the storage that lists them
  // goes.
  for (uint32_t i = 0; i < feed.count; ++i) delete feed.items[i];
  core::freeArrayStorage(feed);
}

bool frontEndScreenOpen() {
  // Main menu, options, character creation, world map, game name entry, server list, logo.
  static constexpr int32_t kFrontEndScreens[] = {0, 2, 1, 7, 9, 10, 8};
  const ScreenManager& screens = gScreenManager();
  for (int32_t id : kFrontEndScreens) {
    if (screens.isScreenOpen(id)) return true;
  }
  return false;
}

void setNoticeDrawer(NoticeDrawer drawer) { gDrawer = drawer ? drawer : drawWithFontCache; }

void drawNoticeLine(const render::TextRect& rect, int32_t alignment, const char16_t* text, float alpha) {
  // The alpha passed in replaces that of both default colours, so text and shadow fade together.
  const float colour[4] = {kDefaultTextColour[0], kDefaultTextColour[1], kDefaultTextColour[2], alpha};
  const float shadow[4] = {kDefaultShadowColour[0], kDefaultShadowColour[1], kDefaultShadowColour[2], alpha};
  gDrawer(rect, alignment, text, colour, shadow);
}

}  // namespace ui
