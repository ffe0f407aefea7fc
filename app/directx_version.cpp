#include "app/directx_version.h"

namespace app {

// This build draws through its own graphics layer, which offers all of 9.0c.
bool getDirectXVersion(uint32_t* version) {
  if (!version) return false;
  *version = 0x90003;
  return true;
}

}  // namespace app
