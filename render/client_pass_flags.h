#pragma once
// The game client's pass flags the renderer reads when it binds a texture:
// the room pre-pass and interface drawing turn sRGB reads off; and its game
// time, which particle systems run on. The client points these at its own
// fields while it lives; unset, each reads as 0.
#include <cstdint>

namespace render {

struct ClientPassFlags {
  const uint8_t* roomPrepass = nullptr;
  const uint8_t* drawingInterface = nullptr;
  const float* gameTime = nullptr;
};

void setClientPassFlags(ClientPassFlags flags);
bool clientRoomPrepass();
bool clientDrawingInterface();
float clientGameTime();

}  // namespace render
