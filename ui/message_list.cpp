/*
 * Keeps one shared feed of timed messages and draws the oldest ones. addMessage() appends a
 * formatted record, and updateMessages() takes each through fade-in, hold and fade-out before
 * removing it.
 */
#include "ui/message_list.h"

#include <algorithm>

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "ui/interface_clock.h"

namespace ui {

namespace {
// Clears the feed at program exit, so records still waiting are released too.
struct MessageListOwner {
  NoticeFeed feed{16};
  ~MessageListOwner() { clearNoticeFeed(feed); }
};
// Alpha per second of fade.
constexpr float kFadeRate = 1.25f;
}  // namespace

NoticeFeed& gMessageList() {
  static MessageListOwner owner;
  return owner.feed;
}

void addMessage(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  appendNotice(gMessageList(), kMessageFade, format, args);
  va_end(args);
}

// The frame's steps are named in the call trace, so their order can be checked.
void tickMessages() { core::recordCall("tickMessages"); }

void updateMessages() {
  core::recordCall("updateMessages");
  // Returning before the timers are touched keeps messages from ageing unseen behind a front-end
  // screen.
  if (frontEndScreenOpen()) return;
  NoticeFeed& feed = gMessageList();
  const float d = gInterfaceClock().realDelta;
  auto& config = core::gConfig();
  // At a height of 768 this is 614, so the first line spans 614..634 and the next 634..654.
  const int32_t top = static_cast<int32_t>(0.8f * static_cast<float>(config.getConfigInt(cfg::kHeight)));
  render::TextRect rect{0, top, config.getConfigInt(cfg::kWidth), top + 20};
  uint32_t at = 0;
  for (uint32_t handled = 0; handled < kLinesPerFrame && at < feed.count; ++handled) {
    NoticeRecord& record = *feed.items[at];
    float alpha = 1.0f;
    if (record.fadeIn > 0.0f) {
      record.fadeIn -= d;
      // With 0.4 s left alpha is 0.5. The min catches the last step, when fadeIn drops below zero.
      alpha = std::min(1.0f, 1.0f - record.fadeIn * kFadeRate);
    } else if (record.life > 0.0f) {
      record.life -= d;
    } else if (record.fadeOut > 0.0f) {
      record.fadeOut -= d;
      alpha = std::max(0.0f, record.fadeOut * kFadeRate);
    } else {
      // The index stays, as the slot no longer holds this record, but the removal still uses up
      // one of the frame's turns.
      removeNoticeAt(feed, at);
      continue;
    }
    drawNoticeLine(rect, 3, record.text, alpha);
    rect.top = rect.bottom;
    rect.bottom += 20;
    ++at;
  }
}

void clearMessages() {
  core::recordCall("clearMessages");
  clearNoticeFeed(gMessageList());
}

}  // namespace ui
