#pragma once
// The interface's clock: screens and controls run on real time, so that a
// screen opened while the game is paused still fades in and takes clicks.
// The frame loop advances it once a frame with the real frame time.
namespace ui {

struct InterfaceClock {
  float realDelta = 0.0f;  // real seconds of the current frame
  float now = 0.0f;        // real seconds since start
};

InterfaceClock& gInterfaceClock();
void advanceInterfaceClock(float realDelta);

}  // namespace ui
