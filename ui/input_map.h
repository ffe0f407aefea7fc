#pragma once
// The input map: key bindings of the three input contexts.

namespace ui {

bool initInput();
void clearInputBindings();

}  // namespace ui
