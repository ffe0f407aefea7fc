#pragma once
// What the input map asks of the game client and the player's unit. The
// default answers as if no game were running; the program installs the real one.
#include <cstdint>

namespace ui {

class InputSeams {
 public:
  virtual ~InputSeams() = default;
  virtual bool gameClientExists() { return false; }
  virtual bool gameRunning() { return false; }
  virtual bool playerUnitExists() { return false; }
  // The console camera's step of 30 towards the player.
  virtual void nudgeCameraCloser() {}
  // Mouse look: a movement of the cursor handed to the player's steering.
  virtual void recordMouseMove(int32_t, int32_t) {}
};

// Null restores the default.
void setInputSeams(InputSeams* seams);
InputSeams& inputSeams();

}  // namespace ui
