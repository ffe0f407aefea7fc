#include "units/player_data.h"

#include "core/call_trace.h"

namespace units {

// The save record lands with its own change; until then nothing is written
// or read and both succeed, so saving still makes a (bare) save file.
bool writePlayerData(Unit&, core::FileStream&) {
  core::recordCall("writePlayerData");
  return true;
}

bool readPlayerData(Unit&, core::FileStream&) {
  core::recordCall("readPlayerData");
  return true;
}

}  // namespace units
