#include "world/zones/transition_section.h"

namespace world {

TransitionSectionEnd readTransitionSection(TokenReader&, DungeonDefinition&) {
  return TransitionSectionEnd::kRestIgnored;
}

}  // namespace world
