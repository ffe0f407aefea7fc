#pragma once
// The one layout table every view of the character panel is built from;
// each view shows only its own id range.
#include <cstdint>

#include "ui/screen.h"

namespace ui {

const LayoutRecord* characterPanelLayout();
uint32_t characterPanelLayoutCount();

}  // namespace ui
