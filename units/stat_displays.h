#pragma once
// The debug statistics screens of a unit: its active effects, its status
// flags and its full stat sheet. The lines are built apart from their
// drawing so that tools can print them; each draw moves the rectangle down
// as it goes.
#include <string>
#include <vector>

#include "render/font_cache.h"

namespace units {

class Unit;

// The text of the unit's active effect list, cut to 1024 characters.
std::u16string activeEffectsText(const Unit& unit);
// The names of the set status flags, in their order.
std::vector<std::u16string> statusFlagLines(const Unit& unit);
std::vector<std::u16string> statSheetLines(const Unit& unit);

void drawActiveEffects(const Unit& unit, render::TextRect& rect);
void drawStatusFlags(const Unit& unit, render::TextRect& rect);
void drawStatSheet(const Unit& unit, render::TextRect& rect);

}  // namespace units
