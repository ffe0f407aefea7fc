#pragma once
// The OpenGL backing of the graphics layer, the one the game runs on: an
// OpenGL 4.5 compatibility-profile context (Mesa llvmpipe here) on the SDL
// window the device is given. The back buffer is a framebuffer object of the
// present parameters' size, format, depth-stencil format and multisampling;
// present resolves it and stretches it onto the window, because a Direct3D
// back buffer may differ in size from its window and X fixes a window's
// visual when the window is made.
//
// Environment: VELMORROW_CAPTURE=<frame>:<file.png> writes the frame of that
// present number (the first present is frame 1) to a PNG and goes on;
// VELMORROW_DEVICE_LOSS=<frame> makes the device report itself lost at that
// present, so the reset path of a real run can be exercised.
#include <functional>

#include "platform/d3d9/d3d9_interfaces.h"

struct SDL_Window;

namespace platform::d3d9 {

// How a device window handle becomes the SDL window to draw in. The window
// layer installs its own; without one no device can be created.
using NativeWindowResolver = std::function<SDL_Window*(WindowHandle)>;
void setNativeWindowResolver(NativeWindowResolver resolver);

// A new Direct3D object of this backing, with one reference.
Direct3D9* createGlDirect3D();

// Device loss never happens on OpenGL: this makes the next cooperative-level
// test or present of a device of this backing report D3DERR_DEVICELOST, after
// which it waits for a reset. False for a device of another backing.
bool loseDevice(Device9* device);

// Makes d3d9.dll's Direct3DCreate9 export of the system layer answer through
// this layer (the installed backing, else this one). The program and the
// tests call it once at start.
void provideDirect3DExport();

}  // namespace platform::d3d9
