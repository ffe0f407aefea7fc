#pragma once
// The column records of a room, by placement index: three sizes, the
// column style and the texture handle. Rooms carry none until their
// columns are built, so every lookup answers none for now.
#include <cstdint>

namespace world {

struct Room;

// True, with the record's values, when the room has a column record at
// the index; false (outputs untouched) for no room, an index out of range
// or a room without columns.
bool columnInfoAt(const Room* room, int32_t index, uint32_t sizes[3], uint32_t* style, uint32_t* texture);

}  // namespace world
