/*
 * Gives each request a default body that only writes a line to the call trace, and holds the one
 * pointer through which callers reach the installed seams.
 */
#include "flow/game_client_seams.h"

#include "core/call_trace.h"

namespace flow {

namespace {
GameClientSeams gDefaultSeams;
// Never null: it starts at the default object, and the setter turns null back into it.
GameClientSeams* gSeams = &gDefaultSeams;
}  // namespace

GameClientSeams::~GameClientSeams() = default;
void GameClientSeams::setPaused(bool paused) { core::recordCallf("setPaused paused=%d", paused ? 1 : 0); }
void GameClientSeams::takeItemOnCursor(int32_t unitId) { core::recordCallf("takeItemOnCursor unit=%d", unitId); }
void GameClientSeams::dropPendingItem() { core::recordCall("dropPendingItem"); }
void GameClientSeams::sellPendingItem() { core::recordCall("sellPendingItem"); }
void GameClientSeams::clearCursorItem() { core::recordCall("clearCursorItem"); }
void GameClientSeams::setPendingQuickSlot(int32_t slot) { core::recordCallf("setPendingQuickSlot slot=%d", slot); }
void GameClientSeams::releaseSelectedUnit() { core::recordCall("releaseSelectedUnit"); }

GameClientSeams& gameClientSeams() { return *gSeams; }
// Only the pointer is kept, so the caller still owns the installed object and must keep it alive
// until another replaces it.
void setGameClientSeams(GameClientSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }

}  // namespace flow
