/*
 * Defines the process-wide values and their defaults; IdentityMatrix starts all zero.
 */
#include "core/process_globals.h"

namespace core {

uint8_t isWin9x = 0;
int32_t ExitAction = 2;
float IdentityMatrix[4][4] = {};
void* gMainWindow = nullptr;

}  // namespace core
