#pragma once
// Display texts of the database's enumerations, for overlays, item texts
// and the character screens. The texts are static and never freed.
#include <cstdint>

namespace database {

// The display name of a unit kind; "UNKNOWN" (with the database error line)
// for a value without one.
const char16_t* unitKindName(int32_t kind);

}  // namespace database
