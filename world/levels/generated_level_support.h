#pragma once
// What the crypt and dungeon generators share about the player and the
// locale they build for.
#include <cstdint>
#include <string>

#include "core/math_types.h"

namespace world {

class CultureRecord;
class LocaleDescription;

struct PlayerPlace {
  int32_t roomId = -1;
  core::Vector3 position{0.0f, 0.0f, 0.0f};
  float height = 0.0f;
};

// The player's room, position and body height; room -1 without a player.
PlayerPlace playerPlace();
// Puts the player at the middle of the current instance's room, its feet
// half its height up.
void movePlayerToCentre(int32_t roomId);
const CultureRecord* cultureAt(int32_t index);
const LocaleDescription* currentLocaleDescription();
std::u16string decimalText(int32_t value);
// The name into the buffer, cut to the capacity and ended by a zero.
void copyAreaName(const std::u16string& name, char16_t* buffer, uint32_t capacity);

}  // namespace world
