#pragma once
// The object of the running game: the pause flag and the game timing every
// countdown reads, the player-side unit ids, the unit under the cursor, the
// selection and the item on the cursor, and the requests other parts record
// for the frame driver to carry out at a fixed point of the next frame.
#include <cstdint>
#include <memory>

#include "platform/window/window_types.h"
#include "render/texture_manager.h"

namespace units {
class Unit;
class SkillCastSeams;
class UnitServices;
}  // namespace units
namespace world {
class WorldSeams;
}
namespace ui {
class PanelClientSeams;
class SavedGameLoader;
}  // namespace ui
namespace flow {
class GameClientSeams;
}

namespace app {

constexpr int32_t kWarriorClass = 136;
constexpr int32_t kWizardClass = 137;

class GameClient {
 public:
  // Stops the game clock: game time stands still until the loop starts.
  GameClient();
  ~GameClient();
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  // The message loop and the frame driver.
  int runMessageLoop();          // the exit code of WM_QUIT
  platform::HResult runFrame();  // 0, or E_FAIL after reporting the failure

  // Game start and reset. A start is false only when the sound cannot start;
  // the game then stays paused with no locale entered.
  bool startLocalGame();
  bool completeLocalGameStart();
  // Empties every global object of a game; runs at each start and at shutdown.
  bool resetGame();

  // The per-frame world passes.
  void thinkUnits();
  void updateUnits();
  void collideAllUnitPairs();
  void collideAllWithEnvironment();
  void stopFarUnitAudibles();
  void drawAimingMarkPass();
  void pickHoverTarget();
  void drawCursor();
  // Drops the item held on the cursor in front of the player.
  void dropPendingItem();
  // The nearest unit of the current instance hit by the ray, other than the
  // player's, of the base kind (-1 any); -1 when none.
  void pickUnitAlongRay(int32_t* outId, const float origin[3], const float direction[3], int32_t baseKind);
  // The preen view's camera orbiting the player.
  void updatePreenCamera();

  void setPaused(bool paused);
  bool isFrontEndScreenOpen() const;
  void pumpSessionMessages();
  void addPlayerUnitSlot(int32_t id);
  void forgetUnitReferences(int32_t id);
  void clearSelectedUnitIf(int32_t id);
  void releaseSelectedUnit();
  void selectUnit(int32_t id);
  void selectHoverUnit();
  void setPlayerClassAndName(int32_t unitType, const char16_t* name);
  void requestLocaleSwitch(const char16_t* name);
  void requestLevelMove(int32_t kind, int32_t argument);
  void requestRoomChange(int32_t fromRoom, int32_t toRoom, int32_t portal);
  void setResumeSave(const char16_t* name, uint32_t level);
  void saveCurrentGame();
  void setUpPlayerUnit();
  bool giveStartingItems(int32_t unitType);
  void takeItemOnCursor(int32_t id);
  void sellPendingItem();
  void setPreenMode(bool on);
  void moveSelectedUnit(const float position[3], const float orientation[3]);
  void requestUnitMove(const float position[3], const float orientation[3], int32_t id);
  void releaseClientTextures();
  void destroyGameClient();

  // The unit in player slot 0, null when the slot names no unit.
  units::Unit* localPlayerUnit() const;

  uint8_t restartRequested = 0;
  uint8_t restartToWorldMap = 0;
  uint8_t playerControl = 1;
  uint8_t roomPrepass = 0;
  uint8_t drawingInterface = 0;
  uint8_t preenMode = 0;
  uint8_t secondUnitPass = 0;
  uint8_t preenShadowsWereOn = 0;
  uint8_t shuttingDown = 0;
  float preenAngle = 0.0f;
  float cameraDistance = 60.0f;
  float arrivalDelay = 0.0f;
  float audibleCheckCountdown = 0.0f;
  float frequencyCountdown = 0.0f;
  uint8_t noDropCursor = 0;
  uint8_t identifyCursor = 0;
  uint32_t frameCount = 0;
  uint8_t active = 0;
  uint8_t inStartup = 1;
  uint8_t paused = 0;
  uint8_t pausedForDeviceReset = 0;
  uint8_t gameRunning = 0;
  float gameTime = 0.0f;
  float frameDelta = 0.0f;
  float realDelta = 0.0f;
  int32_t playerUnits[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t pendingItem = -1;
  int32_t hoverUnit = -1;
  int32_t highlightUnit = -1;
  int32_t cursorRoom = -1;
  float cursorPoint[3] = {0.0f, 0.0f, 0.0f};
  float step = 0.0f;
  platform::AcceleratorHandle accelerators = nullptr;
  int32_t playerClass = -1;
  uint8_t localeSwitchRequested = 0;
  char16_t localeSwitchName[128] = {};
  uint8_t levelMoveRequested = 0;
  int32_t levelMoveKind = 0;
  int32_t levelMoveArgument = -1;
  uint8_t roomChangeRequested = 0;
  int32_t roomChangeFrom = -1;
  int32_t roomChangeTo = -1;
  int32_t roomChangePortal = -1;
  render::TextureHandle noDropCursorTexture = render::kNoTexture;
  render::TextureHandle identifyCursorTexture = render::kNoTexture;
  int32_t selectedUnit = -1;
  int32_t petUnit = -1;  // the unit that moves with the player
  units::Unit* selectedUnitObject = nullptr;
  char16_t playerName[260] = {};
  uint8_t resumeSaveSet = 0;
  int32_t resumeLevel = 1;
  char16_t resumeSaveName[260] = {};

 private:
  // What the unit table asks of this client, installed while it exists.
  std::unique_ptr<units::UnitServices> unitServices_;
  // What rooms and dungeon instances ask of this client, the same way.
  std::unique_ptr<world::WorldSeams> worldSeams_;
  // What the client's message processor asks of this client.
  std::unique_ptr<flow::GameClientSeams> flowSeams_;
  // What casting asks of this client.
  std::unique_ptr<units::SkillCastSeams> skillSeams_;
  // What the character panel and the shop set of this client.
  std::unique_ptr<ui::PanelClientSeams> panelSeams_;
  // What the load screen asks of this client.
  std::unique_ptr<ui::SavedGameLoader> saveLoader_;
};

extern GameClient* gGameClient;

// The performance-counter frequencies are read again after this much frame time.
constexpr float kFrequencyInterval = 10.0f;
// The longest simulated step.
constexpr float kMaxStep = 0.07f;

}  // namespace app
