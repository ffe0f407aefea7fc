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
float UnitServices::tickStep() const { return 0.0f; }
float UnitServices::frameDelta() const { return 0.0f; }
bool UnitServices::gamePaused() const { return false; }
float UnitServices::gameTime() const { return 0.0f; }
int32_t UnitServices::localPlayerId() const { return -1; }
bool UnitServices::consoleCameraRaised() const { return false; }
void UnitServices::requestPlayerPlacement(int32_t, int32_t, int32_t) {}
bool UnitServices::frontEndScreenOpen() const { return false; }
bool UnitServices::roomPrepass() const { return false; }

UnitServices& unitServices() { return *gServices; }
void setUnitServices(UnitServices* services) { gServices = services ? services : &gDefaultServices; }

}  // namespace units
