#pragma once
// The local player's camera: the third-person view behind the unit at the
// configured distance, and the first-person view at its eye. The frame
// driver calls updatePlayerCamera once a frame, before the units update.
#include "core/math_types.h"
#include "platform/d3dx/d3dx_math.h"

namespace units {

class Unit;

// Where the third-person camera stands: the position plus (0.95, d, -d)
// turned about the vertical axis by the camera's yaw.
core::Vector3 thirdPersonEye(const Unit& unit);
// 0.7 above the position, moved back along the heading.
core::Vector3 firstPersonEye(const Unit& unit);
// The look-at from the third-person eye to the unit's position.
platform::d3dx::Matrix thirdPersonView(const Unit& unit);

// Only for the local player's unit: the view of the camera 3rdPersonCamera
// picks, handed to the renderer, and the sound listener placed.
void updatePlayerCamera(Unit* player);
// Writes the eye into the rotation matrix and views through its inverse;
// the listener stands at the eye.
void updateFirstPersonCamera(Unit& unit);
// Every tick of the local player's unit: the distance from
// DebugCameraDistance kept within 8 to 20, and the third-person camera on.
void updateCameraDistance(Unit& unit);
// Entering another dungeon: the distance back to its default, the yaw to pi/4.
void resetCameraForDungeon(Unit& unit);
// The camera turns while the cursor rests at a screen edge (or a rotate key
// asked once), on the real frame time while paused.
void turnCameraByEdge(Unit& unit);

}  // namespace units
