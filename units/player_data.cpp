/*
 * Saves the player's unit as lines of key=value text and restores it from them. The order of the
 * lines is part of the format: the reader expects one particular line at each step and refuses the
 * save at the first that does not fit. RecordReader fills a PlayerRecord by way of RecordLines and
 * the parse helpers, and applyRecord touches the unit only after the whole record was accepted. A
 * key, its place or a limit therefore has to change in writer and reader together.
 */
#include "units/player_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "database/dbase.h"
#include "units/inventory.h"
#include "units/player_data_hud.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr int32_t kFirstClassType = 136;  // warrior, wizard, rogue, cleric
// The index is the unit type minus 136, so type 138 is written as Rogue and read back from it.
constexpr const char16_t* kClassWords[] = {u"Warrior", u"Wizard", u"Rogue", u"Cleric"};
constexpr uint32_t kLineUnits = 1024;
// Room for the name's value on its line, the key and the line end included.
constexpr size_t kNameValueUnits = kLineUnits - 16;
// A cap for the whole record, on top of the limit for each container.
constexpr uint32_t kMaxItemLines = 280;
constexpr uint32_t kEquipmentContainers = 12;
constexpr int32_t kMaxUnitType = 444;
constexpr uint32_t kMaxSkillLevel = 100;
constexpr uint32_t kMaxLevel = 98;
constexpr int32_t kQuickItemSkill = 313;
// Shared by writer and reader, in the order of the attributes array, so both sides stay in step.
constexpr const char16_t* kAttributeKeys[] = {u"strength=", u"dexterity=",    u"vitality=",
                                              u"power=",    u"intelligence=", u"wisdom="};

// Null for a type outside 136 to 139, which makes writePlayerData refuse to save.
const char16_t* classWord(int32_t unitTypeId) {
  const int32_t k = unitTypeId - kFirstClassType;
  return k >= 0 && k < 4 ? kClassWords[k] : nullptr;
}

// ---- the writer ----

bool writeNameLine(const Unit& unit, core::FileStream& stream) {
  // The name is written as numbers, so blanks and characters outside ASCII cannot upset the line:
  // "Al" becomes <65,108,>.
  std::u16string value = u"<";
  for (const char16_t c : unit.displayName) {
    char16_t piece[16];
    core::formatString(piece, 16, u"%ld,", static_cast<int32_t>(c));
    // A name too long is cut at a whole number instead of failing the save. The 1 keeps room for
    // the closing bracket, so the value stays within 1008 units and the line fits the reader's
    // buffer.
    if (value.size() + core::textLength(piece) + 1 > kNameValueUnits) break;
    value += piece;
  }
  value += u">";
  return stream.printFileStream(u"playerName=%s\n", value.c_str());
}

bool writeItemLines(const Unit& unit, core::FileStream& stream) {
  bool ok = true;
  for (uint32_t c = 0; c < kContainerCount && ok; ++c) {
    const core::IdArray& container = unit.containers[c];
    for (uint32_t p = 0; p < container.count && ok; ++p) {
      const Unit* item = gUnitTable().unitAt(container.items[p]);
      // A slot whose id names no unit is left out, and the save goes on.
      if (!item) continue;
      const UnitSpawnRecord& s = item->spawn;
      // Twelve numbers: container, position, unit type, seven affixes, stack count, level.
      // readItemLine picks them by index, so their order and count are fixed.
      ok = stream.printFileStream(u"invslot=%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld\n", static_cast<int32_t>(c),
                                  static_cast<int32_t>(p), s.unitTypeId, s.affixIds[0], s.affixIds[1], s.affixIds[2],
                                  s.affixIds[3], s.affixIds[4], s.affixIds[5], s.affixIds[6], s.stackCount, s.level);
    }
  }
  return ok;
}

// ---- the reader ----

// Everything the record holds, read whole before any of it reaches the unit.
struct SavedItem {
  int32_t container = 0;
  int32_t unitTypeId = -1;
  // An affix of -1 names no spell and is accepted without a lookup.
  int32_t affixes[7] = {-1, -1, -1, -1, -1, -1, -1};
  uint32_t stackCount = 0;
  int32_t level = 1;
};

struct PlayerRecord {
  std::u16string name;
  int32_t unitTypeId = kFirstClassType;
  uint32_t level = 1, gold = 0, experience = 0, attributePoints = 0, masteryPoints = 0, talentPoints = 0;
  float pools[6] = {};  // health, its maximum, mana, its maximum, stamina, its maximum
  uint32_t skillLevels[kSkillCount] = {};
  float attributes[6] = {};
  std::vector<SavedItem> items;
  uint32_t runWalk = 0;
  int32_t primaryAttack = kMeleeAttackSkill, secondaryAttack = kRangedAttackSkill;
  int32_t quickChoice = -1;
};

// The record's lines one after another, without their line ends.
class RecordLines {
 public:
  explicit RecordLines(core::FileStream& stream) : stream_(stream) {}

  // False at the end of the file and for a line longer than the buffer.
  bool next() {
    // Counted before the read, so a failed read is reported under the number of the line that was
    // wanted.
    ++number_;
    // Emptied first, so the previous line is not what gets reported if the read fails without
    // storing text.
    text_[0] = 0;
    if (!stream_.readFileStreamLine(text_, kLineUnits)) return false;
    size_t n = core::textLength(text_);
    const bool ended = n > 0 && text_[n - 1] == u'\n';
    // A full buffer with no line end means the rest of the line is still unread, and going on
    // would take that rest for the next line. At the end of the file a missing line end is
    // accepted.
    if (!ended && n + 1 >= kLineUnits && !stream_.fileStreamAtEnd()) {
      tooLong_ = true;
      return false;
    }
    while (n > 0 && (text_[n - 1] == u'\n' || text_[n - 1] == u'\r')) text_[--n] = 0;
    return true;
  }
  // Points into the single buffer, so the next call of next() overwrites what it shows. Copy what
  // has to last.
  const char16_t* text() const { return text_; }
  int32_t number() const { return number_; }
  bool tooLong() const { return tooLong_; }

 private:
  core::FileStream& stream_;
  char16_t text_[kLineUnits] = {};
  int32_t number_ = 0;
  bool tooLong_ = false;
};

// The value after the key, null when the line does not start with it.
const char16_t* valueOf(const char16_t* line, const char16_t* key) {
  // The comparison is exact, case included. A line shorter than the key fails at its terminator,
  // so nothing past the end is read.
  while (*key) {
    if (*line++ != *key++) return nullptr;
  }
  return line;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Decimal digits up to the stop character (0: the end); the end of the
// number in `end`.
bool readUnsignedAt(const char16_t* p, uint32_t& out, const char16_t** end) {
  // Requires a digit first, which rules out empty text, blanks and signs.
  if (!isDigit(*p)) return false;
  uint64_t v = 0;
  for (; isDigit(*p); ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - u'0');
    // Tested after each digit, so the 64-bit sum stays below about 43 billion and cannot wrap
    // however many digits follow.
    if (v > 0xFFFFFFFFull) return false;
  }
  out = static_cast<uint32_t>(v);
  *end = p;
  return true;
}

bool readSignedAt(const char16_t* p, int32_t& out, const char16_t** end) {
  const bool negative = *p == u'-';
  uint32_t magnitude = 0;
  if (!readUnsignedAt(negative ? p + 1 : p, magnitude, end)) return false;
  // The negative side reaches one further: -2147483648 passes, 2147483648 does not. The negation
  // below goes through 64 bits because that magnitude has no positive int32_t.
  if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return false;
  out = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return true;
}

// The number must fill the text: "12" passes, "12 " fails. Null is refused too, so the result of
// valueOf can be passed in directly when the key did not match.
bool parseUnsigned(const char16_t* p, uint32_t& out) {
  const char16_t* end = nullptr;
  return p && readUnsignedAt(p, out, &end) && *end == 0;
}

bool parseSigned(const char16_t* p, int32_t& out) {
  const char16_t* end = nullptr;
  return p && readSignedAt(p, out, &end) && *end == 0;
}

// A base value: finite and not negative.
bool parseBaseValue(const char16_t* p, float& out) {
  if (!p || !*p) return false;
  char narrow[64];
  size_t n = 0;
  for (; p[n]; ++n) {
    // Text of 64 characters or more, or with a character outside ASCII, is refused and not cut,
    // since a cut number could still parse as another value.
    if (n + 1 >= sizeof narrow || p[n] > 0x7F) return false;
    narrow[n] = static_cast<char>(p[n]);
  }
  narrow[n] = 0;
  char* end = nullptr;
  const double v = std::strtod(narrow, &end);
  // strtod stops at the first character it cannot use, so the end has to be the terminator. It
  // also accepts words for infinity and NaN, which isfinite rejects. The upper bound lies just
  // below the largest float, so the cast cannot overflow.
  if (end != narrow + n || !std::isfinite(v) || v < 0.0 || v > 3.4e38) return false;
  out = static_cast<float>(v);
  return true;
}

// Comma-separated signed numbers, exactly n of them.
bool parseList(const char16_t* p, int32_t* out, int n) {
  if (!p) return false;
  // A comma must follow each number but the last, and nothing may follow the last. For n = 2,
  // "3,7" passes while "3" and "3,7," fail. On failure the output may already be partly filled.
  for (int i = 0; i < n; ++i) {
    const char16_t* end = nullptr;
    if (!readSignedAt(p, out[i], &end)) return false;
    if (i + 1 < n) {
      if (*end != u',') return false;
      p = end + 1;
    } else if (*end != 0) {
      return false;
    }
  }
  return true;
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Code units at or above 0x20 with every surrogate in a pair, and a name a
// save file may carry. The empty name is the unit without one.
bool isSavedNameSound(const std::u16string& name) {
  if (name.empty()) return true;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c < 0x20) return false;
    // A high half needs a low half right after it: D83D DE00 passes, D83D alone fails. The extra
    // step skips the low half, which would be refused if it were looked at alone.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (isSurrogate(c)) {
      return false;
    }
  }
  return core::isAcceptableCharacterName(name.c_str());
}

// The version-2 value: "<" and code units in decimal each followed by ",", or
// the name itself. False for a code unit beyond 16 bits.
bool decodeName(const char16_t* value, std::u16string& name) {
  name.clear();
  if (*value != u'<') {
    name = value;
    return true;
  }
  const char16_t* p = value + 1;
  // "<65,108,>" gives "Al". The list ends at the bracket, at the end of the text or at a number
  // with no comma after it.
  while (*p && *p != u'>') {
    uint32_t unit = 0;
    const char16_t* end = nullptr;
    if (!readUnsignedAt(p, unit, &end) || unit > 0xFFFF) return false;
    if (name.size() < kLineUnits - 1) name.push_back(static_cast<char16_t>(unit));
    if (*end != u',') break;
    p = end + 1;
  }
  return true;
}

// Returns a pointer into the stream's path, not a copy. Both kinds of slash count as separators,
// and a path without one is returned whole.
const char16_t* saveName(const core::FileStream& stream) {
  const char16_t* path = stream.filePath();
  const char16_t* name = path;
  for (const char16_t* p = path; *p; ++p) {
    if (*p == u'/' || *p == u'\\') name = p + 1;
  }
  return name;
}

bool isSpellId(int32_t id) { return id >= 0 && database::gDatabase().spellById(id) != nullptr; }
// Accepts two ranges: kMeleeAttackSkill up to 313, and the indexes of the skill level table.
bool isAttackSkill(int32_t id) {
  return (id >= kMeleeAttackSkill && id <= kQuickItemSkill) || (id >= 0 && id < static_cast<int32_t>(kSkillCount));
}

bool readItemLine(const char16_t* line, PlayerRecord& record, uint32_t perContainer[kContainerCount]) {
  int32_t v[12];
  // For a line with another key valueOf gives null, which parseList refuses, so a stray line among
  // the items ends the read here.
  if (!parseList(valueOf(line, u"invslot="), v, 12)) return false;
  const int32_t container = v[0], position = v[1], type = v[2], stack = v[10], level = v[11];
  if (container < 0 || container >= static_cast<int32_t>(kContainerCount)) return false;
  // The position is checked but not kept. Items are later requested in the order of their lines.
  if (position < 0 || position >= static_cast<int32_t>(kContainerCapacity)) return false;
  if (type < 0 || type > kMaxUnitType || stack < 0 || level < 1 || level > 100) return false;
  for (int a = 3; a < 10; ++a) {
    // The last check on affixes: they go from here to the create request without another lookup.
    if (v[a] != -1 && !isSpellId(v[a])) return false;
  }
  // Counts this item before judging it. Containers 0 to 11 take one item each, so a second line
  // for container 3 refuses the whole save, while the others take up to kContainerCapacity.
  const uint32_t held = ++perContainer[container];
  if (held > (static_cast<uint32_t>(container) < kEquipmentContainers ? 1u : kContainerCapacity)) return false;
  if (record.items.size() >= kMaxItemLines) return false;
  SavedItem item;
  item.container = container;
  item.unitTypeId = type;
  // Indexes 3 to 9 of the line are the seven affixes; the end of the range is exclusive.
  std::copy(v + 3, v + 10, item.affixes);
  item.stackCount = static_cast<uint32_t>(stack);
  item.level = level;
  record.items.push_back(item);
  return true;
}

// Reads the whole record; false, after the reports, when it is refused.
class RecordReader {
 public:
  explicit RecordReader(core::FileStream& stream) : stream_(stream), lines_(stream) {}

  bool read(PlayerRecord& r) {
    uint32_t version = 0;
    // The pattern of all the steps below: fetch a line, then parse it, and stop at the first
    // failure. The line at fault is then still the current one when refuse() reports it.
    if (!nextLine() || !parseUnsigned(valueOf(text(), u"version="), version) || version < 1) return refuse();
    // A version above 2 gets its own message as well as the log entry. Version 0 or unreadable
    // text is only logged.
    if (version > 2) {
      core::showErrorBox(u"Unknown save game version '%s'", saveName(stream_));
      return refuse();
    }
    if (!nextLine() || !readName(version, r.name)) return refuse();
    if (!nextLine() || !readClass(r.unitTypeId)) return refuse();

    // Runs in step with countKeys, in the order the writer uses. The null slot requires its key
    // but stores nothing, so xpCurrent=5 passes as well.
    uint32_t* const counts[] = {&r.level,           &r.gold,          nullptr,        &r.experience,
                                &r.attributePoints, &r.masteryPoints, &r.talentPoints};
    const char16_t* const countKeys[] = {
        u"levelBase=",          u"gold=", u"xpCurrent=", u"xpTotal=", u"xpPointsToSpend=", u"masteryPointsToSpend=",
        u"talentPointsToSpend="};
    for (int i = 0; i < 7; ++i) {
      if (!nextLine()) return refuse();
      const char16_t* value = valueOf(text(), countKeys[i]);
      // The current experience is written as 0 and never used.
      if (!counts[i] ? !value : !parseUnsigned(value, *counts[i])) return refuse();
      // The limit finds its field by address, not by index, so it stays with the level if entries
      // are moved.
      if (counts[i] == &r.level && (r.level < 1 || r.level > kMaxLevel)) return refuse();
      if (counts[i] == &r.attributePoints && r.attributePoints > 0xFF) return refuse();  // one byte in the unit
    }

    const char16_t* const poolKeys[] = {u"healthBase=", u"healthMax=",   u"manaBase=",
                                        u"manaMax=",    u"staminaBase=", u"staminaMax="};
    for (int i = 0; i < 6; ++i) {
      if (!nextLine() || !parseBaseValue(valueOf(text(), poolKeys[i]), r.pools[i])) return refuse();
    }
    // Applied by position: the id a line names does not matter.
    for (uint32_t id = 0; id < kSkillCount; ++id) {
      // Exactly kSkillCount of these lines are expected. A change to that number makes saves
      // written before it fail, because the next key turns up too early or too late.
      int32_t pair[2];
      if (!nextLine() || !parseList(valueOf(text(), u"masteryTalent="), pair, 2)) return refuse();
      if (pair[0] < 0 || pair[1] < 0 || static_cast<uint32_t>(pair[1]) > kMaxSkillLevel) return refuse();
      r.skillLevels[id] = static_cast<uint32_t>(pair[1]);
    }
    for (int i = 0; i < 6; ++i) {
      if (!nextLine() || !parseBaseValue(valueOf(text(), kAttributeKeys[i]), r.attributes[i])) return refuse();
    }

    // Starts at zero for each read and is shared by all item lines, which is how readItemLine
    // notices a container that is overfull.
    uint32_t perContainer[kContainerCount] = {};
    // The file gives no count of items. The list runs until its end mark, and a file that stops
    // before the mark is refused.
    for (;;) {
      if (!nextLine()) return refuse();
      const char16_t* line = text();
      if (core::textLength(line) >= 7) {
        char16_t head[8];
        // Only the first seven characters are compared and case does not matter, so INV=EOF ends
        // the list too. Shorter lines go straight to readItemLine.
        core::copyText(head, 8, line);
        if (core::equalNoCase(head, u"inv=eof")) break;
      }
      if (!readItemLine(line, r, perContainer)) return refuse();
    }

    if (!nextLine() || !parseUnsigned(valueOf(text(), u"runwalk="), r.runWalk)) return refuse();
    if (!nextLine() || !parseSigned(valueOf(text(), u"primaryAttack="), r.primaryAttack) ||
        !isAttackSkill(r.primaryAttack)) {
      return refuse();
    }
    if (!nextLine() || !parseSigned(valueOf(text(), u"secondaryAttack="), r.secondaryAttack) ||
        !isAttackSkill(r.secondaryAttack)) {
      return refuse();
    }
    // Besides the indexes of the pack containers, -1 is a valid choice.
    if (!nextLine() || !parseSigned(valueOf(text(), u"quickInventory="), r.quickChoice) || r.quickChoice < -1 ||
        r.quickChoice >= static_cast<int32_t>(kPackContainerCount)) {
      return refuse();
    }
    // Whatever follows the last expected line is left unread.
    return true;
  }

 private:
  bool nextLine() { return lines_.next(); }
  const char16_t* text() const { return lines_.text(); }

  bool readName(uint32_t version, std::u16string& name) {
    const char16_t* line = text();
    // Version 1 holds the name as plain text, so "playerName=Al Bo" gives "Al". Version 2 can
    // carry the blank as the number 32.
    if (version == 1) {
      // A blank ends the name.
      const char16_t* value = valueOf(line, u"playerName=");
      if (!value) return false;
      name.clear();
      while (*value && *value != u' ' && *value != u'\t' && name.size() < kLineUnits - 1) name.push_back(*value++);
    } else {
      // The key is not compared here: the value starts after the first equals sign, and a line
      // without one is refused.
      const char16_t* equals = line;
      while (*equals && *equals != u'=') ++equals;
      if (!*equals || !decodeName(equals + 1, name)) {
        core::showErrorBox(u"Bad user name in save game '%s' '%s'", saveName(stream_), line);
        return false;
      }
    }
    // Names from both versions pass the same check, after decoding, so a number in the list cannot
    // bring in a control character or half a pair.
    if (!isSavedNameSound(name)) {
      core::showErrorBox(u"Bad user name in save game '%s' '%s'", saveName(stream_), line);
      return false;
    }
    return true;
  }

  bool readClass(int32_t& unitTypeId) {
    const char16_t* value = valueOf(text(), u"playerClass=");
    if (!value) return false;
    char16_t word[32] = {};
    size_t n = 0;
    // Leaves room for the terminator, which the zeroed array supplies. A longer word is cut at 31
    // characters and then matches no class.
    while (value[n] && value[n] != u' ' && value[n] != u'\t' && n + 1 < 32) {
      word[n] = value[n];
      ++n;
    }
    // Set first and overwritten by a match: "wizard" gives 137, while an unknown word keeps 136
    // and does not refuse the save.
    unitTypeId = kFirstClassType;  // any other word
    for (int k = 0; k < 4; ++k) {
      if (core::equalNoCase(word, kClassWords[k])) unitTypeId = kFirstClassType + k;
    }
    return true;
  }

  // Returns false so that callers can report and leave in one statement. It describes the current
  // line, so it has to run before another one is fetched.
  bool refuse() {
    // After an overlong line the buffer holds only its beginning, so a fixed text is logged
    // instead.
    const char16_t* shown = lines_.tooLong() ? u"(a line longer than 1023 characters)" : text();
    if (!lines_.tooLong() && stream_.fileStreamAtEnd() && !*shown) shown = u"(the end of the file)";
    core::gLog().logWrite(u"Refused line %ld of save game '%s': %s", lines_.number(), saveName(stream_), shown);
    return false;
  }

  core::FileStream& stream_;
  RecordLines lines_;
};

// Places the request at the unit's own dungeon, room and position, so those spawn fields must be
// set before a save is applied. The player's id and the saved container go along with it.
void requestSavedItem(Unit& unit, const SavedItem& item) {
  const int32_t* a = item.affixes;
  gUnitTable().requestCreateUnit(0, 0, item.level, item.unitTypeId, unit.spawn.dungeonIndex, unit.spawn.roomIndex, 1,
                                 &unit.spawn.position, 0, nullptr, nullptr, 0, kReasonIntoInventory, unit.unitId,
                                 kNoUnit, nullptr, nullptr, nullptr, kNoUnit, 0.0f, 0.0f, 0.0f, -1, -1, item.container,
                                 item.stackCount, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
}

void applyRecord(Unit& unit, const PlayerRecord& r, const char16_t* file) {
  // Done ahead of the item requests, so the saved items do not join the ones carried now.
  clearInventory(&unit);
  unit.displayName.clear();
  unit.setUnitDisplayName(r.name.c_str());
  unit.spawn.unitTypeId = r.unitTypeId;
  playerDataHud().noteWarriorClass(r.unitTypeId == kFirstClassType);
  unit.spawn.level = static_cast<int32_t>(r.level);
  unit.gold = r.gold;
  unit.stats.experience = r.experience;
  // The cast loses nothing, because the reader refuses more than 255 points.
  unit.stats.attributePoints = static_cast<uint8_t>(r.attributePoints);
  unit.skills.masteryPoints = r.masteryPoints;
  unit.skills.talentPoints = r.talentPoints;
  unit.stats.health = r.pools[0];
  unit.stats.healthMax = r.pools[1];
  unit.stats.mana = r.pools[2];
  unit.stats.manaMax = r.pools[3];
  unit.stats.stamina = r.pools[4];
  unit.stats.staminaMax = r.pools[5];
  std::copy(std::begin(r.skillLevels), std::end(r.skillLevels), unit.skills.levels);
  std::copy(std::begin(r.attributes), std::end(r.attributes), unit.stats.attributes);
  for (const SavedItem& item : r.items) {
    // A type can lie within the reader's range of 0 to 444 and still be missing from the database.
    // That costs the one item, and the rest of the save is restored.
    if (!database::gDatabase().unitTypeById(item.unitTypeId)) {
      core::gLog().logWrite(u"Save game '%s' holds an item of unknown unit type %ld: not restored", file,
                            item.unitTypeId);
      continue;
    }
    requestSavedItem(unit, item);
  }
  core::gConfig().setConfigInt(cfg::kPlayerRun, static_cast<int32_t>(r.runWalk));
  playerDataHud().refreshRunWalkButton();
  unit.setPrimaryAttackSkill(r.primaryAttack);
  unit.setSecondaryAttackSkill(r.secondaryAttack);
  playerDataHud().showAttackSkills(unit, r.primaryAttack, r.secondaryAttack);
  unitServices().setQuickItemChoice(r.quickChoice);
  // Comes after level, attributes, skills and pools have been replaced.
  markStatsDirty(unit);
}

}  // namespace

bool writePlayerData(Unit& player, core::FileStream& stream) {
  // Checked before anything is written, so a refused save leaves no lines.
  const char16_t* word = classWord(player.spawn.unitTypeId);
  if (!word) return false;
  const UnitBaseStats& s = player.stats;
  // The reader chooses how to decode the name by this number, so it has to match the form
  // writeNameLine uses.
  bool ok = stream.printFileStream(u"version=%ld\n", 2);
  // From here on the first failed print skips the remaining steps and keeps the result false.
  // Lines already written stay in the stream, so the caller must not treat it as a complete save.
  ok = ok && writeNameLine(player, stream);
  ok = ok && stream.printFileStream(u"playerClass=%s\n", word);
  ok = ok && stream.printFileStream(u"levelBase=%lu\n", static_cast<uint32_t>(player.spawn.level));
  ok = ok && stream.printFileStream(u"gold=%lu\n", player.gold);
  ok = ok && stream.printFileStream(u"xpCurrent=0\n");
  ok = ok && stream.printFileStream(u"xpTotal=%lu\n", s.experience);
  ok = ok && stream.printFileStream(u"xpPointsToSpend=%lu\n", static_cast<uint32_t>(s.attributePoints));
  ok = ok && stream.printFileStream(u"masteryPointsToSpend=%lu\n", player.skills.masteryPoints);
  ok = ok && stream.printFileStream(u"talentPointsToSpend=%lu\n", player.skills.talentPoints);
  // The order must match poolFormats here and poolKeys in the reader. The reader also stores by
  // this index, with each current value followed by its maximum.
  const float pools[6] = {s.health, s.healthMax, s.mana, s.manaMax, s.stamina, s.staminaMax};
  const char16_t* const poolFormats[] = {u"healthBase=%f\n", u"healthMax=%f\n",   u"manaBase=%f\n",
                                         u"manaMax=%f\n",    u"staminaBase=%f\n", u"staminaMax=%f\n"};
  for (int i = 0; i < 6 && ok; ++i) ok = stream.printFileStream(poolFormats[i], static_cast<double>(pools[i]));
  for (uint32_t id = 0; id < kSkillCount && ok; ++id) {
    ok = stream.printFileStream(u"masteryTalent=%ld,%ld\n", static_cast<int32_t>(id), player.skills.levels[id]);
  }
  for (int i = 0; i < 6 && ok; ++i) {
    ok = stream.printFileStream(u"%s%f\n", kAttributeKeys[i], static_cast<double>(s.attributes[i]));
  }
  ok = ok && writeItemLines(player, stream);
  // Without this mark the reader would take the runwalk line for an item and refuse the save.
  ok = ok && stream.printFileStream(u"inv=eof\n");
  ok = ok && stream.printFileStream(u"runwalk=%ld\n", core::gConfig().getConfigInt(cfg::kPlayerRun));
  ok = ok && stream.printFileStream(u"primaryAttack=%ld\n", player.primaryAttackSkill());
  ok = ok && stream.printFileStream(u"secondaryAttack=%ld\n", player.secondaryAttackSkill());
  ok = ok && stream.printFileStream(u"quickInventory=%ld\n", unitServices().quickItemChoice());
  // Success needs both: each print reported true and the stream holds no write failure.
  return ok && !stream.fileStreamWriteFailed();
}

// True means the record was accepted and applied, even if items of unknown type were left out. On
// false the unit is unchanged.
bool readPlayerData(Unit& player, core::FileStream& stream) {
  PlayerRecord record;
  if (!RecordReader(stream).read(record)) return false;
  applyRecord(player, record, saveName(stream));
  return true;
}

}  // namespace units
