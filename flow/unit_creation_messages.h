#pragma once
// The four unit creation groups: 90+91, 92+93, 94+95 and 96..101. Each
// group's first message resets the client's creation record, every message
// stores its fields, and the last one completes the record for the unit
// table's factory.
#include <cstdint>

#include "flow/game_message.h"
#include "units/unit_spawn_record.h"

namespace flow {

inline constexpr uint8_t kFirstCreationMessage = 90;
inline constexpr uint8_t kLastCreationMessage = 101;

// Stores a creation message's fields into the record (resetting it first at
// a group's first message); true when the message is its group's last, so
// that the unit is to be created from the record now.
bool applyCreationMessage(units::CreationRecord& record, const GameMessage& message);

}  // namespace flow
