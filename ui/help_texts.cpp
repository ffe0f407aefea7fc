#include "ui/help_texts.h"

#include "core/call_trace.h"

namespace ui {

// The help table lands with the interface; until then nothing is read.
void loadHelpFile() { core::recordCall("loadHelpFile"); }
void clearHelpTexts() { core::recordCall("clearHelpTexts"); }

}  // namespace ui
