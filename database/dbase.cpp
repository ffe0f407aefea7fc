#include "database/dbase.h"

namespace database {

// The database files are read once their loader lands; until then the
// database is empty and loading succeeds.
bool loadDatabase() { return true; }
void freeDatabase() {}

}  // namespace database
