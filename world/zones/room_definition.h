#pragma once
// One "room" section of a zone's dungeon file: the style statements that
// override the zone's culture, the portal and panel sections, and what the
// room places and runs. The base block's tag holds the room's area-kind
// flags; the zone's room builder reads the rest by code.
#include <cstdint>
#include <string>

#include "core/ptr_array.h"
#include "world/language/style_block.h"

namespace world {

// The area-kind flag of "dungeonStronghold": a room whose header has not
// named its area yet.
inline constexpr int32_t kDefaultRoomAreaFlags = 0x400000;
inline constexpr int32_t kGeneralRoomType = 1;

class RoomDefinition : public StyleBlock {
 public:
  RoomDefinition() { tag = kDefaultRoomAreaFlags; }
  ~RoomDefinition() override;

  // A null or empty text leaves the definition without a name.
  void setName(const char16_t* text);
  bool hasName() const { return !name.empty(); }
  // The first portal definition with that door id, null when none.
  StyleBlock* findPortalDefinition(int32_t doorId) const;

  int32_t roomType = kGeneralRoomType;
  std::u16string name;  // empty: none
  // Owned, in file order. A portal definition's tag is its door id (-1
  // until the section gives one); a panel definition's tag is unused.
  core::PtrArray<StyleBlock> portalDefinitions{16};
  core::PtrArray<StyleBlock> panelDefinitions{16};
};

}  // namespace world
