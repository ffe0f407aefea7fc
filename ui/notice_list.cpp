/*
 * Runs one process-wide feed of short text lines: new lines are formatted onto its end, while
 * drawing ages and paints from its front and trimming removes from its front. The feed is created
 * on first use and freed at exit or by clearNotices.
 */
#include "ui/notice_list.h"

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/system/utf8.h"
#include "ui/interface_clock.h"

namespace ui {

namespace {
// Frees what is left at exit.
struct NoticeListOwner {
  NoticeFeed feed{16};
  ~NoticeListOwner() { clearNoticeFeed(feed); }
};
}  // namespace

NoticeFeed& gNoticeList() {
  static NoticeListOwner owner;
  return owner.feed;
}

void addNotice(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  appendNotice(gNoticeList(), 0.0f, format, args);
  va_end(args);
  if (core::gCallTrace)
    core::recordCall("addNotice " + platform::utf16ToUtf8(gNoticeList().items[gNoticeList().count - 1]->text));
}

// The frame's steps are named in the call trace, so their order can be checked.
void drawNotices() {
  core::recordCall("drawNotices");
  if (frontEndScreenOpen()) return;
  NoticeFeed& feed = gNoticeList();
  const float delta = gInterfaceClock().realDelta;
  render::TextRect rect{8, 128, core::gConfig().getConfigInt(cfg::kWidth), 144};
  // Advances only past a record that stays, since a removal moves the next one into this index. A
  // removal still uses up a step: two expired notes in front leave four to draw.
  uint32_t at = 0;
  for (uint32_t handled = 0; handled < kLinesPerFrame && at < feed.count; ++handled) {
    NoticeRecord& record = *feed.items[at];
    if (record.life <= 0.0f) {
      removeNoticeAt(feed, at);
      continue;
    }
    // Comes after the life test, so a note is still drawn in the frame its life runs out.
    record.life -= delta;
    drawNoticeLine(rect, 1, record.text, 1.0f);
    rect.top = rect.bottom;
    rect.bottom += 20;
    ++at;
  }
}

void trimNotices() {
  core::recordCall("trimNotices");
  NoticeFeed& feed = gNoticeList();
  while (feed.count > kMaxNotices) removeNoticeAt(feed, 0);
}

void clearNotices() {
  core::recordCall("clearNotices");
  clearNoticeFeed(gNoticeList());
}

}  // namespace ui
