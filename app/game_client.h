#pragma once
// The object of the running game. Game start, the loop and the player slots
// land with their own issues; this holds what start-up and shutdown call.
#include <cstdint>
#include <string>

namespace app {

class GameClient {
 public:
  GameClient();
  ~GameClient();

  void setPlayerClassAndName(uint32_t unitType, const char16_t* name);
  bool startLocalGame();
  void resetGame();
  int runMessageLoop();
  void releaseClientTextures();
  void destroyGameClient();

  uint32_t playerClass() const { return playerClass_; }
  const std::u16string& playerName() const { return playerName_; }

 private:
  uint32_t playerClass_ = 0;
  std::u16string playerName_;
};

extern GameClient* gGameClient;

}  // namespace app
