// database's globals as a fresh process has them.
#include "database/dbase.h"
#include "tests/support/headless_world.h"

namespace {
const testing_support::GlobalReset reset([] { database::gDatabase().freeDatabase(); });
}  // namespace
