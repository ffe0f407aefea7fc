#pragma once
// The visual half of the unit extents: a unit type's visual measured with
// the identity matrix and its box kept in the mesh's ".inf" file, and the
// tool pass's writer of one visual's file. installVisualExtents hands both
// to the database, whose unitTypeExtent and writeVisualExtentFile call them.
#include <cstdint>

namespace database {
struct UnitTypeRecord;
}

namespace render {

// Steps after the type lookup: the ".inf" box of a mesh visual (rewritten
// first when it is missing or not newer than the mesh), +-0.1 for any other
// kind of visual. Every exit gives back what it took.
bool unitVisualExtent(const database::UnitTypeRecord& type, float box[6]);
// Writes the ".inf" of a ".vis" visual when it is a mesh visual; true with
// nothing written for other kinds.
bool writeVisualExtentFile(const char16_t* visualName);

void installVisualExtents();

}  // namespace render
