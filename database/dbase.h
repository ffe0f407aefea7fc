#pragma once
// The game database of unit types and spells.

namespace database {

bool loadDatabase();
void freeDatabase();

}  // namespace database
