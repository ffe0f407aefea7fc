#pragma once
// The game client's flags that the character panel and the shop set: the
// no-drop marker beside the cursor and the movement flag of the movement
// commands. The default keeps them itself; the program installs the client's.
#include <cstdint>

namespace ui {

class PanelClientSeams {
 public:
  virtual ~PanelClientSeams() = default;
  virtual bool noDropMarker() const { return noDrop_; }
  virtual void setNoDropMarker(bool on) { noDrop_ = on; }
  virtual bool movementAllowed() const { return movement_; }
  virtual void setMovementAllowed(bool on) { movement_ = on; }

 private:
  bool noDrop_ = false;
  bool movement_ = true;
};

// Null restores the default.
void setPanelClientSeams(PanelClientSeams* seams);
PanelClientSeams& panelClientSeams();

}  // namespace ui
