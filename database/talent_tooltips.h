#pragma once
// The tooltip texts of the talent and mastery screens for the player's
// character, in the colour markup of the text drawing. What the tooltips
// read of the character (the game client's player unit and the unit code's
// skill levels and effect texts) sits above the database, so the game
// installs it as a TooltipSubject.
#include <cstddef>
#include <cstdint>

namespace database {

class TooltipSubject {
 public:
  virtual ~TooltipSubject();
  // False when there is no player unit.
  virtual bool hasPlayer() const = 0;
  // The player's level in the talent or mastery of the spell id; 0 when not learned.
  virtual int32_t talentLevel(int32_t spellId) const = 0;
  virtual int32_t masteryLevel(int32_t spellId) const = 0;
  // Appends the text of the spell's effects at the level; the units written.
  virtual size_t describeSkillEffects(int32_t spellId, int32_t level, char16_t* buffer, size_t capacity) const = 0;
};

// Null removes it; the tooltips are then empty.
void installTooltipSubject(const TooltipSubject* subject);

// Fill the buffer (capacity in units, terminated); every append is cut to
// the room left. An empty text without a spell record or a player.
void formatTalentTooltip(int32_t spellId, char16_t* buffer, size_t capacity);
void formatMasteryTooltip(int32_t spellId, char16_t* buffer, size_t capacity);

}  // namespace database
