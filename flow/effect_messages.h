#pragma once
// An effect record in messages: 73, 74 and 75 for an effect given to a
// unit, 71 and 72 for one bought. The client's processor assembles the
// record again from the arriving messages.
#include "flow/game_message.h"
#include "units/effect_pool.h"

namespace flow {

// Stores the fields message 71, 72, 73, 74 or 75 carries into the record;
// 71 and 73 first empty it. The chance is not carried and stays as it is.
void storeEffectFields(units::EffectRecord& record, const GameMessage& message);

}  // namespace flow
