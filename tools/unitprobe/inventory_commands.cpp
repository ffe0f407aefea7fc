/*
 * Runs the script lines for carried items, item texts, experience, points and skills, printing
 * results as text. runInventoryCommand reads a line's arguments in order, looks units up by id and
 * calls the game's functions only when the parse succeeded. A false return means the command is
 * not one of these; a true return with ok false means it is, but its arguments were not
 * understood. Most outcomes in the game are not errors: a pickup that finds no place, or a skill
 * that may not be used, prints 0 and leaves ok true.
 */
#include "tools/unitprobe/inventory_commands.h"

#include <cstdio>
#include <string>

#include "platform/system/utf8.h"
#include "units/attack_skills.h"
#include "units/experience.h"
#include "units/inventory.h"
#include "units/inventory_gold.h"
#include "units/inventory_use.h"
#include "units/item_names.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace unitprobe {

namespace {

// Null for a missing number or an id without a unit; callers test the pointer before they use it.
units::Unit* readUnit(std::istringstream& in) {
  int32_t id = -1;
  return in >> id ? units::gUnitTable().unitAt(id) : nullptr;
}

void printInventory(const units::Unit& unit) {
  std::printf("gold=%u quick=%d\n", units::unitGold(unit), units::unitServices().quickItemChoice());
  for (uint32_t c = 0; c < units::kContainerCount; ++c) {
    const core::IdArray& ids = unit.containers[c];
    // Containers with no items get no line, so a unit that carries nothing prints only its gold
    // and quick choice.
    if (!ids.count) continue;
    std::string list;
    // The comma goes before every item but the first, so ids 4, 7 and 9 become 4,7,9.
    for (uint32_t i = 0; i < ids.count; ++i) list += (i ? "," : "") + std::to_string(ids.items[i]);
    std::printf("container %u items=%s\n", c, list.c_str());
  }
}

void printPlayer(const units::Unit& u) {
  std::printf("level=%d xp=%u attributePoints=%u talentPoints=%u masteryPoints=%u health=%g stamina=%g mana=%g\n",
              u.spawn.level, u.stats.experience, static_cast<uint32_t>(u.stats.attributePoints), u.skills.talentPoints,
              u.skills.masteryPoints, static_cast<double>(u.current.health), static_cast<double>(u.current.stamina),
              static_cast<double>(u.current.mana));
}

// Each line of the tooltip after "> ".
void printDescription(const units::Unit& item) {
  // The same 2048 is passed to describeItem as the buffer's length, so the two have to change
  // together.
  char16_t text[2048];
  units::describeItem(item, text, 2048, false);
  std::string narrow = platform::utf16ToUtf8(text);
  size_t at = 0;
  while (at <= narrow.size()) {
    const size_t end = narrow.find('\n', at);
    const std::string line = narrow.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // After a closing newline, at equals the size and the rest is empty, so no extra line prints:
    // "A\n" gives one line, while "A\n\nB" gives three, the middle one blank. An empty text prints
    // nothing.
    if (end == std::string::npos && line.empty()) break;
    std::printf("> %s\n", line.c_str());
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

}  // namespace

bool runInventoryCommand(const std::string& command, std::istringstream& in, bool& ok) {
  if (command == "pickup") {
    units::Unit* holder = readUnit(in);
    int32_t item = -1;
    // The item stays a bare id, as addItemToInventory takes it; only the holder is looked up here.
    ok = holder && static_cast<bool>(in >> item);
    if (ok) std::printf("placed=%d\n", units::addItemToInventory(holder, item) ? 1 : 0);
  } else if (command == "inventory") {
    const units::Unit* unit = readUnit(in);
    ok = unit != nullptr;
    if (ok) printInventory(*unit);
  } else if (command == "name") {
    const units::Unit* unit = readUnit(in);
    ok = unit != nullptr;
    // Left uninitialised, and read only after itemName has run for a unit that was found.
    char16_t text[512];
    if (ok) units::itemName(unit, text, 512);
    if (ok) std::printf("name %s\n", platform::utf16ToUtf8(text).c_str());
  } else if (command == "describe") {
    std::string what;
    // Only "describe item" is accepted here. The main loop handles the other describe forms itself
    // and passes on a rebuilt line that starts with the word item.
    ok = static_cast<bool>(in >> what) && what == "item";
    const units::Unit* unit = ok ? readUnit(in) : nullptr;
    ok = unit != nullptr;
    if (ok) printDescription(*unit);
  } else if (command == "xp") {
    units::Unit* unit = readUnit(in);
    // Signed, so a negative amount is read and passed on to addExperience as it stands.
    int32_t n = 0;
    ok = unit && static_cast<bool>(in >> n);
    if (ok) units::addExperience(*unit, n);
  } else if (command == "spend") {
    units::Unit* unit = readUnit(in);
    std::string what;
    int32_t id = -1;
    ok = unit && static_cast<bool>(in >> what >> id);
    // Each test repeats ok, so a failed parse falls through to the last branch together with an
    // unknown word. Whether a point was in fact spent is not reported; the player line shows the
    // points left.
    if (ok && what == "attribute") {
      units::spendAttributePoint(*unit, id);
    } else if (ok && what == "talent") {
      units::spendTalentPoint(*unit, id);
    } else if (ok && what == "mastery") {
      units::spendMasteryPoint(*unit, id);
    } else {
      ok = false;
    }
  } else if (command == "player") {
    const units::Unit* unit = readUnit(in);
    ok = unit != nullptr;
    if (ok) printPlayer(*unit);
  } else if (command == "skillrange") {
    const units::Unit* unit = readUnit(in);
    int32_t skill = -1;
    ok = unit && static_cast<bool>(in >> skill);
    // Zeroed because both are printed even when skillRangeAndArc returns false; such a skill shows
    // usable=0 and the line is still accepted.
    float reach = 0.0f;
    float arc = 0.0f;
    const bool usable = ok && units::skillRangeAndArc(*unit, skill, reach, arc);
    if (ok) std::printf("reach=%g arc=%g usable=%d\n", reach, arc, usable ? 1 : 0);
  } else if (command == "weaponskill") {
    const units::Unit* unit = readUnit(in);
    int32_t skill = -1;
    ok = unit && static_cast<bool>(in >> skill);
    if (ok) std::printf("allowed=%d\n", units::canUseWeaponSkill(*unit, skill) ? 1 : 0);
  } else if (command == "quick") {
    units::Unit* unit = readUnit(in);
    int32_t slot = -1;
    ok = unit && static_cast<bool>(in >> slot);
    if (ok) units::useQuickItem(*unit, slot);
  } else if (command == "drink") {
    units::Unit* unit = readUnit(in);
    std::string what;
    // The word is checked as part of the parse, so any potion other than health or mana refuses
    // the line before anything is drunk.
    ok = unit && static_cast<bool>(in >> what) && (what == "health" || what == "mana");
    if (ok && what == "health") units::drinkHealthPotion(*unit);
    if (ok && what == "mana") units::drinkManaPotion(*unit);
  } else if (command == "swapsets") {
    units::Unit* unit = readUnit(in);
    ok = unit != nullptr;
    if (ok) units::swapWeaponSets(*unit);
  } else {
    return false;
  }
  return true;
}

}  // namespace unitprobe
