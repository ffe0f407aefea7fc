#include "flow/world_map_adventures.h"

namespace flow {

// The adventures are read with the world map; until then there are none.
WorldMapAdventures& gWorldMapAdventures() {
  static WorldMapAdventures adventures;
  return adventures;
}

}  // namespace flow
