#include "ui/screen_manager.h"

namespace ui {

bool editorMode = false;

ScreenManager& gScreenManager() {
  static ScreenManager manager;
  return manager;
}

}  // namespace ui
