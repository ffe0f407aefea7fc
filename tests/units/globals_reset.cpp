// units' globals as a fresh process has them.
#include "tests/support/headless_world.h"
#include "units/command_history.h"
#include "units/held_items.h"
#include "units/loot_generator.h"
#include "units/unit_client_slots.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace {
// Hands GlobalReset a function that empties the unit table, unhooks the client slots and services,
// and puts command history, held items and loot generator back to their starting state.
const testing_support::GlobalReset reset([] {
  units::gUnitTable().clearUnitTable();
  units::setUnitClientSlots(nullptr);
  units::setUnitServices(nullptr);
  units::gCommandHistory() = units::CommandHistory{};
  units::gHeldItemRegistry().reset();
  units::gLootGenerator().restoreDefaults();
});
}  // namespace
