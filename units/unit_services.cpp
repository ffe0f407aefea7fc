/*
 * Gives the unit layer one current object to ask about the game client, the screens and the sound
 * listener, so it need not reach those layers directly. A global pointer starts at the built-in
 * default and moves when another object is installed; unit code goes through the accessor to reach
 * it. The defaults ignore commands and answer queries with false, zero or -1 for no id, so an
 * implementation overrides just the methods it can serve.
 */
#include "units/unit_services.h"

namespace units {

namespace {
UnitServices gDefaultServices;
UnitServices* gServices = &gDefaultServices;
}  // namespace

UnitServices::~UnitServices() = default;
bool UnitServices::shuttingDown() const { return false; }
bool UnitServices::editorContext() const { return false; }
bool UnitServices::isPlayerSlot(int32_t) const { return false; }
void UnitServices::addPlayerUnitSlot(int32_t) {}
void UnitServices::setUpPlayerUnit(int32_t) {}
void UnitServices::forgetUnitReferences(int32_t) {}
void UnitServices::setPetUnit(int32_t) {}
void UnitServices::noteHudUnit(int32_t) {}
void UnitServices::addMessage(const char16_t*) {}
// Zero here, while gamePaused() answers false: with the defaults no time passes although the game
// does not count as paused.
float UnitServices::tickStep() const { return 0.0f; }
float UnitServices::frameDelta() const { return 0.0f; }
bool UnitServices::effectPass() const { return false; }
bool UnitServices::gamePaused() const { return false; }
float UnitServices::gameTime() const { return 0.0f; }
int32_t UnitServices::localPlayerId() const { return -1; }
bool UnitServices::consoleCameraRaised() const { return false; }
void UnitServices::requestPlayerPlacement(int32_t, int32_t, int32_t) {}
int32_t UnitServices::playerSlot(int32_t) const { return -1; }
core::Vector3 UnitServices::cursorPoint() const { return {0.0f, 0.0f, 0.0f}; }
int32_t UnitServices::cursorRoom() const { return -1; }
int32_t UnitServices::quickItemChoice() const { return -1; }
void UnitServices::setQuickItemChoice(int32_t) {}
int32_t UnitServices::heldItem() const { return -1; }
void UnitServices::setHeldItem(int32_t) {}
bool UnitServices::identifyMode() const { return false; }
void UnitServices::setIdentifyMode(bool) {}
void UnitServices::addHudAnnouncement(const char16_t*) {}
void UnitServices::forgetMonsterLevels() {}
void UnitServices::clearSelectedUnitIf(int32_t) {}
int32_t UnitServices::selectedUnitId() const { return -1; }
uint32_t UnitServices::sellToShop(int32_t) { return 0; }
bool UnitServices::takeFromShop(int32_t) { return false; }
bool UnitServices::frontEndScreenOpen() const { return false; }
bool UnitServices::roomPrepass() const { return false; }
float UnitServices::realFrameDelta() const { return 0.0f; }
// Writes both results without a null check, so callers and overrides alike must deal in two valid
// pointers.
void UnitServices::cursorAtScreenEdge(bool* left, bool* right) const { *left = *right = false; }
int32_t UnitServices::unitUnderCursor() const { return -1; }
void UnitServices::placeListener(const core::Vector3&, const core::Vector3&, const core::Vector3&) {}
bool UnitServices::inventoryScreenOpen() const { return false; }
void UnitServices::requestLevelMove(int32_t, int32_t) {}
void UnitServices::setQuestComplete() {}
void UnitServices::addJournalEntry(const char16_t*) {}

UnitServices& unitServices() { return *gServices; }
// The object is borrowed, not owned. Its owner must pass null or a replacement before destroying
// it, or the pointer dangles.
void setUnitServices(UnitServices* services) { gServices = services ? services : &gDefaultServices; }

}  // namespace units
