#pragma once
// Display texts of the database's enumerations, for the overlays, item and
// stat texts and the character screens, with the per-kind data of speed
// classes and unit kinds. Every text is static and never freed. A value
// without a text gets the function's fallback, after the database error
// line unless the function says otherwise.
#include <cstdint>

namespace database {

// The lowest set bit of the low 8 bits; "UNKNOWN".
const char16_t* wearName(int32_t wearFlags);
const char16_t* roomTypeName(int32_t roomType);      // "ERROR"
const char16_t* statName(int32_t statKind);          // "ERROR"
const char16_t* damageTypeName(int32_t damageKind);  // "??"
const char16_t* sortTypeName(int32_t sortType);      // "UNKNOWN"
// -1 is "ERROR" without a line; "UNKNOWN" for values without a text.
const char16_t* unitKindName(int32_t kind);
const char16_t* speedName(int32_t speedClass);  // "Error"
// "<error>" without a line.
const char16_t* movementModeName(int32_t mode);
// "<Error!>" without a line.
const char16_t* aiStateName(int32_t state);
// Of the same family, for listings no screen shows yet.
const char16_t* roomPurposeName(int32_t purpose);      // "ERROR"
const char16_t* floorStyleName(int32_t styleFlags);    // bit 0x4, then 0x2; "UNDEFINED"
const char16_t* openingStyleName(int32_t styleFlags);  // bits in a fixed order; "UNDEFINED"
const char16_t* ceilingStyleName(int32_t styleFlags);  // bits in a fixed order; "UNDEFINED"
// Seven-character column texts of an effect usage; "ERROR".
const char16_t* effectTriggerName(int32_t usage);

// The delay factor of a speed class: 1.5 for the slowest down to 0.125;
// 1.0 (with the line) for any other value.
float speedDelay(int32_t speedClass);

// What a new unit of a kind starts with. Several kinds share one record.
struct UnitKindTraits {
  static constexpr int kPickup = 0;           // default pickup flag
  static constexpr int kDisplayName = 1;      // default name-display flag
  static constexpr int kInventory = 5;        // default inventory flag
  static constexpr int kWorldSoundCheck = 7;  // the type's world sound check takes effect
  uint8_t flags[9];
  int32_t value;
};
// Null for -1 (no line), 30 and values outside -1 to 57 (with the line).
const UnitKindTraits* unitKindTraits(int32_t kind);

}  // namespace database
