#pragma once
// Screen 6: up to eight saved characters, each a class picture button and a
// text with name, class and level read from the head of its save; Play or a
// double click loads one and goes on to the world map.
#include <cstdint>

#include "core/ptr_array.h"
#include "ui/pause_screen.h"
#include "ui/screen.h"
#include "ui/world_map_screen.h"

namespace ui {

constexpr int32_t kLoadGameScreenId = 6;
constexpr uint32_t kLoadEntries = 8;

// What the load screen asks of the game client. The default loads nothing;
// the program installs the client's.
class SavedGameLoader {
 public:
  virtual ~SavedGameLoader() = default;
  // Whether the save was loaded.
  virtual bool loadSavedGame(const char16_t*) { return false; }
  virtual void setResumeSave(const char16_t*, uint32_t) {}
};
// Null restores the default.
void setSavedGameLoader(SavedGameLoader* loader);
SavedGameLoader& savedGameLoader();

class LoadGameScreen : public Screen {
 public:
  LoadGameScreen();
  ~LoadGameScreen() override;
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void destroy() override;
  void open() override;
  void closed() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  // Reads the header and fills one entry; false when the save cannot be shown.
  bool fillLoadEntry(uint16_t buttonId, uint16_t pictureId, const char16_t* saveName);

  int32_t selectedIndex = -1;
  uint32_t selectedLevel = 1;
  int32_t nextScreen = -1;
  core::PtrArray<char16_t> saveNames{16};

 private:
  void select(const Control& entry);
  void load();
  void clearNames();
};

}  // namespace ui
