/*
 * Answers each column lookup with false and leaves the outputs untouched.
 */
#include "world/room_columns.h"

namespace world {

bool columnInfoAt(const Room*, int32_t, uint32_t*, uint32_t*, uint32_t*) { return false; }

}  // namespace world
