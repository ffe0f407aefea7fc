#pragma once
// One "replace" statement of a visual: renames a material texture of its model.
#include "core/ptr_array.h"

namespace render {

struct ReplacePair {
  char16_t* from = nullptr;  // owned
  char16_t* to = nullptr;    // owned
};
using ReplaceList = core::PtrArray<ReplacePair>;

// The "to" text of the first pair whose "from" equals the name without regard to case; null when none.
const char16_t* findReplacement(const ReplaceList* list, const char16_t* name);
// Frees every pair with both texts and the list's storage.
void freeReplaceList(ReplaceList& list);

}  // namespace render
