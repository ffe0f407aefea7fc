#pragma once
// The parsed statements of one block of the level-description language: a
// culture's or locale's rooms and portals, a room or portal definition, a
// level generator's portal statements. The room builder looks the values up
// by code when it styles a room.
#include <cstdint>

#include "core/ptr_array.h"
#include "world/language/param_value.h"
#include "world/language/placement_entry.h"

namespace world {

// Codes kept apart from the style values.
inline constexpr uint32_t kRoomHookCode = 46;   // room hooks of "trigger" statements
inline constexpr uint32_t kHelpEntryCode = 47;  // help entries of "signalHelpText" statements

class StyleBlock {
 public:
  StyleBlock() = default;
  StyleBlock(const StyleBlock&) = delete;
  StyleBlock& operator=(const StyleBlock&) = delete;
  virtual ~StyleBlock();

  // Frees every value, placement and control; the block is empty again.
  void clearStyleBlock();
  // Hook and help values go to their own lists, everything else to params.
  void addStyleParam(ParamValue* value);
  // The first value of params with that code, null when there is none.
  ParamValue* findStyleParam(uint32_t code) const;
  // Runs the room hook named by each value of listedParams46, in order.
  void runListedHooks();

  core::PtrArray<ParamValue> params{16};
  core::PtrArray<ParamValue> listedParams46{16};
  core::PtrArray<ParamValue> listedParams47{16};
  core::PtrArray<PlacementEntry> placements{16};
  core::GrowArray<ControlTriple> controls{16};
  int32_t tag = -1;  // the owning record's own use
};

}  // namespace world
