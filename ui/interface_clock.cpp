/*
 * Keeps one shared clock, replacing its frame time and adding it to the total.
 */
#include "ui/interface_clock.h"

namespace ui {

InterfaceClock& gInterfaceClock() {
  static InterfaceClock clock;
  return clock;
}

void advanceInterfaceClock(float realDelta) {
  auto& c = gInterfaceClock();
  c.realDelta = realDelta;
  c.now += realDelta;
}

}  // namespace ui
