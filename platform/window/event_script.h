#pragma once
// The VELMORROW_EVENTS script: user input keyed by frame number, one event a
// line ("120 close", "10 key F1 down", "12 char a", "30 mouse 100 50 left
// down", "40 move 200 80", "50 wheel -1", "60 minimize", "61 restore", and
// the test aid "70 screen 23": the interface pushes that screen).
// Lines starting with "#" are comments; a line that cannot be read is
// reported once on standard error and skipped. Limits: frames 0 to 2^32 - 1,
// coordinates in 16 signed bits, a wheel line at most 100 notches either way,
// character codes Unicode scalar values.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/key_table.h"

namespace platform {

struct ScriptEvent {
  enum class Kind { Close, Key, Char, Mouse, Move, Wheel, Minimize, Restore, Screen };
  uint32_t frame = 0;
  Kind kind = Kind::Close;
  const KeyTranslation* key = nullptr;  // Key
  bool down = false;                    // Key; Mouse: press (false: release)
  bool doubleClick = false;             // Mouse
  std::u16string text;                  // Char: the UTF-16 units of one character
  int32_t x = 0, y = 0;                 // Mouse, Move: client coordinates
  int button = 0;                       // Mouse: 0 left, 1 right, 2 middle, 3 x1, 4 x2
  int32_t delta = 0;                    // Wheel: notches, positive away from the user
  int32_t screen = 0;                   // Screen: the interface screen's id
};

class EventScript {
 public:
  // Replaces the script with the lines of `text`; `source` names it in reports.
  void parse(std::string_view text, std::string_view source = "VELMORROW_EVENTS");
  // False (reported) when the file cannot be read.
  bool loadFile(const std::string& path);
  // Removes and returns, in script order, every event due by the given frame.
  std::vector<ScriptEvent> take(uint32_t frame);
  bool empty() const { return next_ >= events_.size(); }
  size_t size() const { return events_.size() - next_; }

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
};

}  // namespace platform
