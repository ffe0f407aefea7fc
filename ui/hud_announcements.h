#pragma once
// The heads-up display's centred announcements: queued texts shown one at a
// time, each fading in over 4 s, shown until 6 s after it started and fading
// out over the next 4 s. They run on the real-time delta, so they show while
// the game is paused.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace ui {

class HudAnnouncements {
 public:
  void add(const char16_t* text);
  // When nothing is shown, the oldest queued text becomes the shown one.
  void update();
  // Runs the timers by one frame. The alpha the line is drawn with: a fixed
  // value while fading, none (the screen's own) while fully shown. When the
  // fade out ends the line is cleared.
  std::optional<float> draw(float frameSeconds);

  const std::u16string& shown() const { return shown_; }
  size_t queued() const { return queue_.size(); }
  void clear();

 private:
  std::deque<std::u16string> queue_;
  std::u16string shown_;
  float time_ = 6.0f;
  float fadeIn_ = 0.0f;
  float fadeOut_ = 0.0f;
};

}  // namespace ui
