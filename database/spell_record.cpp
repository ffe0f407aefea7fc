/*
 * Frees a record's texts and effects, swapping because clear() keeps capacity.
 */
#include "database/spell_record.h"

namespace database {

void SpellRecord::release() {
  name.reset();
  description.reset();
  std::vector<EffectDefinition>().swap(effects);
}

}  // namespace database
