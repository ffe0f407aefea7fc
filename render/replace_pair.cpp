/*
 * Looks up texture renames by scanning a list in order, passing over null pairs and null "from"
 * texts, and frees such a list with everything it owns.
 */
#include "render/replace_pair.h"

#include "core/text_helpers.h"

namespace render {

const char16_t* findReplacement(const ReplaceList* list, const char16_t* name) {
  if (!list || !name) return nullptr;
  for (uint32_t i = 0; i < list->count; ++i) {
    const ReplacePair* pair = list->items[i];
    // The result is the pair's own text, valid only until freeReplaceList.
    if (pair && pair->from && core::equalNoCase(pair->from, name)) return pair->to;
  }
  return nullptr;
}

void freeReplaceList(ReplaceList& list) {
  for (uint32_t i = 0; i < list.count; ++i) {
    if (ReplacePair* pair = list.items[i]) {
      delete[] pair->from;
      delete[] pair->to;
      delete pair;
    }
  }
  core::freeArrayStorage(list);
}

}  // namespace render
