#pragma once
// The adventures of the world map and the one chosen there.
#include <cstdint>
#include <string>
#include <vector>

namespace flow {

struct Adventure {
  std::u16string title;
  std::u16string text;
  std::u16string reward;
  std::u16string locale;
};

struct WorldMapAdventures {
  int32_t chosen = -1;  // -1 none
  std::vector<Adventure> adventures;

  // The chosen adventure, null when none is chosen or the index names none.
  const Adventure* chosenAdventure() const {
    if (chosen < 0 || chosen >= static_cast<int32_t>(adventures.size())) return nullptr;
    return &adventures[chosen];
  }
};

WorldMapAdventures& gWorldMapAdventures();

}  // namespace flow
