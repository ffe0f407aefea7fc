/*
 * Passes queued texts through a single shown slot: update fills an empty slot and restarts the
 * timers, draw runs them down and empties the slot, which lets the next update take another text.
 */
#include "ui/hud_announcements.h"

#include <algorithm>

namespace ui {

void HudAnnouncements::add(const char16_t* text) { queue_.emplace_back(text ? text : u""); }

void HudAnnouncements::update() {
  if (queue_.empty() || !shown_.empty()) return;
  shown_ = std::move(queue_.front());
  queue_.pop_front();
  time_ = 6.0f;
  fadeIn_ = 4.0f;
  fadeOut_ = 4.0f;
}

std::optional<float> HudAnnouncements::draw(float frameSeconds) {
  if (time_ > 0.0f) {
    fadeIn_ -= frameSeconds;
    std::optional<float> alpha;
    // With 3 s of the fade left, alpha is 1 - 3 * 0.25 = 0.25.
    if (fadeIn_ > 0.0f) alpha = std::min(1.0f, 1.0f - fadeIn_ * 0.25f);
    time_ -= frameSeconds;
    return alpha;
  }
  if (fadeOut_ > 0.0f) {
    fadeOut_ -= frameSeconds;
    return std::max(0.0f, fadeOut_ * 0.25f);
  }
  shown_.clear();
  return std::nullopt;
}

void HudAnnouncements::clear() { *this = HudAnnouncements(); }

}  // namespace ui
