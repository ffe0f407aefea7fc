#pragma once
// The OpenGL backing of the graphics layer, the one the game runs on: an
// OpenGL 4.5 compatibility-profile context (Mesa llvmpipe here) on the SDL
// window the device is given. The back buffer is a framebuffer object of the
// present parameters' size, format, depth-stencil format and multisampling;
// present resolves it and stretches it onto the window, because a Direct3D
// back buffer may differ in size from its window and X fixes a window's
// visual when the window is made.
//
// Environment: VELMORROW_CAPTURE=<frame>:<file.png>,... writes the frame of
// each present number (the first present is frame 1) to its PNG and goes on;
// VELMORROW_DEVICE_LOSS=<frame> makes the device report itself lost at that
// present, so the reset path of a real run can be exercised.
#include <functional>
#include <string>
#include <vector>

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

// Vertex programs of this backing are GLSL text (version 1.20 of the
// compatibility profile) handed to createVertexShader; text that does not
// compile is refused. A declaration's elements reach them as attributes
// named by usage: "inPosition", "inNormal", "inColor" (a D3DCOLOR arrives
// as red, green, blue, alpha from 0 to 1), "inColor1", "inTexCoord0" to
// "inTexCoord7", "inBlendWeight", "inBlendIndices", "inTangent",
// "inBinormal". They write gl_Position, gl_FrontColor (the diffuse colour)
// and gl_TexCoord[n]. The fixed pixel stage that follows (texture stages 0
// and 1, the alpha test) reads the colour and, for each stage, coordinate
// set n of its D3DTSS_TEXCOORDINDEX; a stage without a texture reads white,
// and a sampler with D3DSAMP_SRGBTEXTURE reads its texels as sRGB.
// Programs from the utility layer's compile carry a constant table
// (readConstantTable below): each draw hands the float registers set since
// the program last drew to its uniforms, and sets velmorrowPixelOffset so
// that pixels are sampled at Direct3D 9's centres. Without a vertex shader
// only pre-transformed (D3DFVF_XYZRHW) vertices draw; other draws are refused.
// The attribute name of an element's usage, null for a usage not offered.
const char* vertexAttributeName(uint8_t usage, uint8_t usageIndex);

// With VELMORROW_FRAME_STATS set, starts a new pass of the frame's counts
// under this name; nothing otherwise.
void markFramePass(const char* name);
// What markFramePass calls: the frame counts set it while they run. Kept out
// of the OpenGL files so that builds without the backing still link.
void setFramePassHook(void (*hook)(const char* name));

// Makes d3d9.dll's Direct3DCreate9 export of the system layer answer through
// this layer (the installed backing, else this one). The program and the
// tests call it once at start.
void provideDirect3DExport();

}  // namespace platform::d3d9

namespace platform::d3d9 {

// A uniform of a linked program, as the shader compiler of the utility layer
// lays it out in registers.
struct GlslUniform {
  std::string name;
  uint32_t registerIndex = 0;
  uint32_t rows = 1;      // registers an element takes
  uint32_t columns = 4;   // components of a row
  uint32_t elements = 1;  // array length
  int kind = 0;           // 0 float, 1 int, 2 bool
};
// Compiles a vertex program's text (linked with a plain fragment stage) on
// the current context, or on one of its own when none is current; false with
// the compiler's log when it does not compile or link. The log holds the
// warnings otherwise.
bool checkVertexProgram(const std::string& text, std::string& log, std::vector<GlslUniform>& uniforms);
// The constant table a compiled program carries in its text: lines
// "//@const <name> <register> <registers> <elements> <rows> <columns> <kind>".
std::string constantTableLines(const std::vector<GlslUniform>& uniforms);
std::vector<GlslUniform> readConstantTable(const std::string& code);

}  // namespace platform::d3d9
