/*
 * Builds the talent and mastery tooltips as marked-up text in a buffer the caller owns. Both
 * public functions run one shared formatter, which finds the spell record, asks the installed
 * subject for the learned level and appends heading, description and effect texts in that order.
 * The subject is a borrowed pointer shared by all calls, so it has to be installed first and must
 * outlive its use here.
 */
#include "database/talent_tooltips.h"

#include "core/format_string.h"
#include "database/dbase.h"

namespace database {

namespace {

const TooltipSubject* gSubject = nullptr;

// The buffer and how much of it is filled; appends stop at the room left.
struct Text {
  char16_t* buffer;
  size_t capacity;
  size_t used = 0;

  template <class... Args>
  void append(const char16_t* format, Args... args) {
    // One unit stays reserved for the terminator: with capacity 10 and used 9, nothing more is
    // added.
    if (used + 1 >= capacity) return;
    used += core::formatString(buffer + used, capacity - used, format, args...);
  }
  void appendEffects(int32_t spellId, int32_t level) {
    if (used + 1 >= capacity) return;
    size_t written = gSubject->describeSkillEffects(spellId, level, buffer + used, capacity - used);
    if (written > capacity - used - 1) written = capacity - used - 1;  // never trust it past the room
    used += written;
    // Terminates at the clamped length, so the text ends inside the buffer even if the subject
    // left no terminator.
    buffer[used] = 0;
  }
};

void formatTooltip(int32_t spellId, char16_t* buffer, size_t capacity, bool mastery) {
  if (!buffer || capacity == 0) return;
  // Emptied before the lookups, so a missing subject, player or spell leaves a valid empty text.
  buffer[0] = 0;
  const SpellRecord* spell = gDatabase().spellById(spellId);
  if (!gSubject || !gSubject->hasPlayer() || !spell) return;
  const int32_t level = mastery ? gSubject->masteryLevel(spellId) : gSubject->talentLevel(spellId);
  const char16_t* name = spell->name.get() ? spell->name.get() : u"";
  const char16_t* description = spell->description.get() ? spell->description.get() : u"";
  Text text{buffer, capacity};
  if (mastery) {
    if (level > 0) {
      text.append(u"<color:0,1,0>You are level %ld in this mastery</color>\n\n", level);
    } else {
      text.append(u"<color:0,1,0>You have not learned this mastery</color>\n\n");
    }
    text.append(u"<color:0,1,0>%s</color>\n<color:1,0,0>%s</color>\n\n", name, description);
  } else {
    if (level > 0) {
      text.append(u"<color:0,1,0>You are level %ld in this talent</color>\n\n", level);
    } else {
      text.append(u"<color:0,1,0>You have not learned this talent yet</color>\n\n");
    }
    text.append(u"<color:0,1,0>%s</color>\n<color:1,0,0>%s\nRequired level : %ld</color>\n\n", name, description,
                spell->minimumLevel);
  }
  if (level > 0) {
    text.append(u"<color:1,0,0>Current Level</color>\n");
    text.appendEffects(spellId, level);
    text.append(u"\n<color:1,0,0>Next Level</color>\n");
    text.appendEffects(spellId, level + 1);
  } else {
    text.append(u"<color:1,0,0>First Level</color>\n");
    // At level 0 there is no current level to show, so the effects of level 1 stand alone.
    text.appendEffects(spellId, 1);
  }
}

}  // namespace

TooltipSubject::~TooltipSubject() = default;

void installTooltipSubject(const TooltipSubject* subject) { gSubject = subject; }

void formatTalentTooltip(int32_t spellId, char16_t* buffer, size_t capacity) {
  formatTooltip(spellId, buffer, capacity, false);
}

void formatMasteryTooltip(int32_t spellId, char16_t* buffer, size_t capacity) {
  formatTooltip(spellId, buffer, capacity, true);
}

}  // namespace database
