#pragma once
// The game client's answers to the unit table: its flags, its unit slots and
// the interface's notices.
#include "app/game_client.h"
#include "units/unit_services.h"

namespace app {

class GameUnitServices : public units::UnitServices {
 public:
  explicit GameUnitServices(GameClient& client) : client_(client) {}
  bool shuttingDown() const override;
  bool editorContext() const override;
  bool isPlayerSlot(int32_t id) const override;
  void addPlayerUnitSlot(int32_t id) override;
  void setUpPlayerUnit(int32_t id) override;
  void forgetUnitReferences(int32_t id) override;
  void setPetUnit(int32_t id) override;
  float tickStep() const override;
  float frameDelta() const override;
  bool gamePaused() const override;
  float gameTime() const override;
  int32_t localPlayerId() const override;
  void requestPlayerPlacement(int32_t fromRoom, int32_t toRoom, int32_t portal) override;
  void addMessage(const char16_t* text) override;
  bool frontEndScreenOpen() const override;
  bool roomPrepass() const override;

 private:
  GameClient& client_;
};

}  // namespace app
