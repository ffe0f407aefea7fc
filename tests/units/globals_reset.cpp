// units' globals as a fresh process has them.
#include "tests/support/headless_world.h"
#include "units/unit_table.h"

namespace {
const testing_support::GlobalReset reset([] { units::gUnitTable().units.clear(); });
}  // namespace
