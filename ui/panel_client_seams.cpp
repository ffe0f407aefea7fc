/*
 * Hands out the installed object, which its installer keeps alive, or one shared default.
 */
#include "ui/panel_client_seams.h"

namespace ui {

namespace {
PanelClientSeams* installed = nullptr;
}

void setPanelClientSeams(PanelClientSeams* seams) { installed = seams; }

PanelClientSeams& panelClientSeams() {
  static PanelClientSeams fallback;
  return installed ? *installed : fallback;
}

}  // namespace ui
