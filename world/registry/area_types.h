#pragma once
// The kinds of place a room can belong to, by the area-type flag of its
// area: what the room drawing and the sound code are told of it.
#include <cstdint>

namespace world {

inline constexpr uint32_t kAreaClassOpenField = 1;
inline constexpr uint32_t kAreaClassBuilding = 2;
inline constexpr uint32_t kAreaClassUnderground = 3;

struct AreaType {
  uint32_t flag;
  uint32_t areaClass;
  uint32_t reverbKind;
  const char16_t* name;
  uint32_t outdoor;  // 1 only for open fields
};

inline constexpr uint32_t kAreaTypeCount = 24;
extern const AreaType kAreaTypes[kAreaTypeCount];

// The record of the lowest area-type bit set in the word (0x2 up to
// 0x1000000); the "DUNGEONSTRONGHOLD" record when none is set.
const AreaType* areaTypeOfFlags(uint32_t flags);

}  // namespace world
