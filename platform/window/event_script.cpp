/*
 * Turns script text into a list of input events sorted by frame and hands them out as frames come
 * due. Loading a file reads it whole and passes it to parse, which splits it into lines; each line
 * is cut into words and checked by parseLine. The position next_ separates delivered events from
 * waiting ones, and both parse and a failed load reset it together with the list. Taking events
 * moves that position forward only, so an event is delivered once per load.
 */
#include "platform/window/event_script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/system/utf8.h"

namespace platform {

namespace {

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave start at the end of the line, and this test keeps them from adding an
    // empty word.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Accepts a word only when all of it is a number that fits T: "12a" stops early, "-1" fails for an
// unsigned frame, and a value out of range reports an error through ec.
template <typename T>
bool number(std::string_view s, T& out) {
  if (s.empty()) return false;
  const char* first = s.data();
  // One sign: from_chars takes a '-' of its own, so a '+' must be followed by a digit.
  if (*first == '+') {
    ++first;
    if (first == s.data() + s.size() || *first < '0' || *first > '9') return false;
  }
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Only the first argument is lowered, so the second must already be lower case. The four-iterator
// form of equal also compares lengths, so a prefix does not match.
bool lowerEquals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
}

// The position in the list is the button number stored in the event, so the order of the names
// matters.
int buttonFromName(std::string_view w) {
  static constexpr std::string_view names[] = {"left", "right", "middle", "x1", "x2"};
  for (int i = 0; i < 5; ++i) {
    if (lowerEquals(w, names[i])) return i;
  }
  return -1;
}

// One character as UTF-16 units: itself when the word is one character,
// its code when the word is a number of two or more digits.
bool characterUnits(std::string_view w, std::u16string& out) {
  // The single-character reading comes first, so "5" types the digit 5 while "65" is taken as a
  // code and types 'A'.
  const std::u16string units = utf8ToUtf16(w);
  const bool single = units.size() == 1 || (units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00);
  if (single && units != u"\uFFFD") {  // a bad sequence decodes to the replacement character
    out = units;
    return true;
  }
  uint32_t code = 0;
  if (w.size() < 2 || !number(w, code) || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
  out.clear();
  // Codes above 16 bits need a surrogate pair: 128512 is 0x1F600, which leaves 0xF600 and gives
  // D83D DE00.
  if (code >= 0x10000) {
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(code));
  }
  return true;
}

// Fills the event from one line, matching the word count along with the kind so that a missing or
// extra word rejects the line. On false the event may be half filled and must be dropped, as parse
// does. The final range test covers kinds without coordinates too, since their x and y stay 0.
bool parseLine(std::string_view line, ScriptEvent& e) {
  const auto w = words(line);
  if (w.size() < 2 || !number(w[0], e.frame)) return false;
  const std::string_view kind = w[1];
  if (lowerEquals(kind, "close") && w.size() == 2) {
    e.kind = ScriptEvent::Kind::Close;
  } else if (lowerEquals(kind, "minimize") && w.size() == 2) {
    e.kind = ScriptEvent::Kind::Minimize;
  } else if (lowerEquals(kind, "restore") && w.size() == 2) {
    e.kind = ScriptEvent::Kind::Restore;
  } else if (lowerEquals(kind, "key") && w.size() == 4) {
    e.kind = ScriptEvent::Kind::Key;
    e.key = keyFromName(w[2]);
    if (!e.key) return false;
    // "up" needs no assignment because down starts out false; any other word rejects the line.
    if (lowerEquals(w[3], "down")) {
      e.down = true;
    } else if (!lowerEquals(w[3], "up")) {
      return false;
    }
  } else if (lowerEquals(kind, "char") && w.size() == 3) {
    e.kind = ScriptEvent::Kind::Char;
    if (!characterUnits(w[2], e.text)) return false;
  } else if (lowerEquals(kind, "mouse") && w.size() == 6) {
    e.kind = ScriptEvent::Kind::Mouse;
    if (!number(w[2], e.x) || !number(w[3], e.y)) return false;
    e.button = buttonFromName(w[4]);
    if (e.button < 0) return false;
    if (lowerEquals(w[5], "down")) {
      e.down = true;
    } else if (lowerEquals(w[5], "double")) {
      // A double click counts as a press as well, so readers of down need no special case.
      e.down = true;
      e.doubleClick = true;
    } else if (!lowerEquals(w[5], "up")) {
      return false;
    }
  } else if (lowerEquals(kind, "move") && w.size() == 4) {
    e.kind = ScriptEvent::Kind::Move;
    if (!number(w[2], e.x) || !number(w[3], e.y)) return false;
  } else if (lowerEquals(kind, "wheel") && w.size() == 3) {
    e.kind = ScriptEvent::Kind::Wheel;
    if (!number(w[2], e.delta) || e.delta < -100 || e.delta > 100) return false;
  } else if (lowerEquals(kind, "screen") && w.size() == 3) {
    e.kind = ScriptEvent::Kind::Screen;
    if (!number(w[2], e.screen) || e.screen < 0 || e.screen > 255) return false;
  } else {
    return false;
  }
  // Client coordinates travel in 16 bits of a message.
  return e.x >= -32768 && e.x <= 32767 && e.y >= -32768 && e.y <= 32767;
}

}  // namespace

void EventScript::parse(std::string_view text, std::string_view source) {
  events_.clear();
  next_ = 0;
  int lineNumber = 0;
  size_t at = 0;
  // Equality is allowed so that text after the last newline, or an empty text, still gets one
  // pass; at then moves past the size and ends the loop.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Counted before blank and comment lines are skipped, so reports give the line's real place in
    // the text.
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    ScriptEvent e;
    if (parseLine(line, e)) {
      events_.push_back(std::move(e));
    } else {
      std::fprintf(stderr, "%.*s line %d skipped: %.*s\n", static_cast<int>(source.size()), source.data(), lineNumber,
                   static_cast<int>(line.size()), line.data());
    }
  }
  std::fflush(stderr);
  // take stops at the first later frame and so needs ascending order; the stable sort keeps lines
  // of the same frame as written.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
}

bool EventScript::loadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "VELMORROW_EVENTS: cannot read %s\n", path.c_str());
    std::fflush(stderr);
    // A failed load also drops the earlier script, so no old events are replayed.
    events_.clear();
    next_ = 0;
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  parse(s.str(), "VELMORROW_EVENTS " + path);
  return true;
}

// Includes events of frames that were passed over: with events at 10, 12 and 12, take(11) returns
// the first and take(12) the other two.
std::vector<ScriptEvent> EventScript::take(uint32_t frame) {
  std::vector<ScriptEvent> out;
  while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++]);
  return out;
}

}  // namespace platform
