#include "ui/input_map.h"

namespace ui {

bool initInput() { return true; }
void clearInputBindings() {}  // no bindings until the input map lands

}  // namespace ui
