// What the OpenGL backing tells about its adapter: formats, the probe of the
// implementation, display modes and capabilities.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/d3d9/call_rules.h"
#include "platform/d3d9/gl_backing.h"

namespace platform::d3d9::gl {

namespace {

constexpr GLenum kNone = 0;

// D3DCOLOR-shaped formats are BGRA in memory (alpha the top byte of a 32-bit word).
const GlFormat kA8R8G8B8{GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, true, false, false};
const GlFormat kX8R8G8B8{GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, true, false, false};
// Three bytes a texel, blue first, as Direct3D lays out R8G8B8.
const GlFormat kR8G8B8{GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false, false, false, false};
const GlFormat kR5G6B5{GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, true, false, false};
const GlFormat kX1R5G5B5{GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false, false, false};
const GlFormat kA1R5G5B5{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false, false, false};
const GlFormat kA4R4G4B4{GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false, false, false};
const GlFormat kA8{GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false, false, false, false};
const GlFormat kL8{GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false, false, false};
const GlFormat kA8L8{GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false, false, false};
const GlFormat kA16B16G16R16{GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, false, true, false, false};
const GlFormat kR16F{GL_R16F, GL_RED, GL_HALF_FLOAT, false, true, false, false};
const GlFormat kG16R16F{GL_RG16F, GL_RG, GL_HALF_FLOAT, false, true, false, false};
const GlFormat kA16B16G16R16F{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false, true, false, false};
const GlFormat kR32F{GL_R32F, GL_RED, GL_FLOAT, false, true, false, false};
const GlFormat kG32R32F{GL_RG32F, GL_RG, GL_FLOAT, false, true, false, false};
const GlFormat kA32B32G32R32F{GL_RGBA32F, GL_RGBA, GL_FLOAT, false, true, false, false};
const GlFormat kDxt1{GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, kNone, kNone, true, false, false, false};
const GlFormat kDxt3{GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, kNone, kNone, true, false, false, false};
const GlFormat kDxt5{GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, kNone, kNone, true, false, false, false};
// D15S1 has no OpenGL counterpart: it is held with 24 depth bits and 8 stencil bits.
const GlFormat kD24S8{GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, false, true, true};
const GlFormat kD24X8{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false, false, true, false};
const GlFormat kD16{GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false, false, true, false};
const GlFormat kD32{GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false, false, true, false};

constexpr uint32_t kCommonSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};

// Mesa's driver libraries leave a few blocks behind when SDL unloads them at
// exit, and the leak report cannot name their frames. Keeping them mapped
// makes that memory reachable. Only sanitizer builds need it.
void keepDriversLoaded() {
#if defined(VELMORROW_SANITIZED)
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* name : {"libEGL_mesa.so.0", "libgbm.so.1", "libglapi.so.0", "swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
      dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
  });
#endif
}

Probe runProbe() {
  Probe p;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  keepDriversLoaded();
  setContextAttributes();
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return p;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context) {
    auto text = [](GLenum name) {
      const auto* s = reinterpret_cast<const char*>(glGetString(name));
      return std::string(s ? s : "");
    };
    p.vendor = text(GL_VENDOR);
    p.renderer = text(GL_RENDERER);
    p.version = text(GL_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &p.maxTextureSize);
    GLint counts = 0;
    glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &counts);
    if (counts > 0) {
      std::vector<GLint> samples(static_cast<size_t>(counts));
      glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, counts, samples.data());
      for (GLint s : samples) {
        if (s > 1) p.sampleCounts.push_back(s);
      }
      std::sort(p.sampleCounts.begin(), p.sampleCounts.end());
    }
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
      const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
      if (!e) continue;
      if (std::strcmp(e, "GL_EXT_texture_compression_s3tc") == 0) p.s3tc = true;
      if (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 ||
          std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0) {
        GLfloat a = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        p.maxAnisotropy = std::max(1, static_cast<int>(a));
      }
    }
    // Mesa's software rasterizers can spin for minutes on an anisotropic
    // fetch across a degenerate derivative, and filter three times slower
    // besides: they are offered linear filtering only.
    if (p.renderer.find("llvmpipe") != std::string::npos || p.renderer.find("softpipe") != std::string::npos) {
      p.maxAnisotropy = 1;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    p.ok = p.maxTextureSize > 0;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
  return p;
}

}  // namespace

void setContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // Buffer sizes are left alone: they choose the window's visual, which was
  // fixed when the window was made, and the context must match it.
  keepDriversLoaded();
}

const GlFormat* glFormatOf(uint32_t format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return &kA8R8G8B8;
    case D3DFMT_X8R8G8B8: return &kX8R8G8B8;
    case D3DFMT_R8G8B8: return &kR8G8B8;
    case D3DFMT_R5G6B5: return &kR5G6B5;
    case D3DFMT_X1R5G5B5: return &kX1R5G5B5;
    case D3DFMT_A1R5G5B5: return &kA1R5G5B5;
    case D3DFMT_A4R4G4B4: return &kA4R4G4B4;
    case D3DFMT_A8: return &kA8;
    case D3DFMT_L8: return &kL8;
    case D3DFMT_A8L8: return &kA8L8;
    case D3DFMT_A16B16G16R16: return &kA16B16G16R16;
    case D3DFMT_R16F: return &kR16F;
    case D3DFMT_G16R16F: return &kG16R16F;
    case D3DFMT_A16B16G16R16F: return &kA16B16G16R16F;
    case D3DFMT_R32F: return &kR32F;
    case D3DFMT_G32R32F: return &kG32R32F;
    case D3DFMT_A32B32G32R32F: return &kA32B32G32R32F;
    case D3DFMT_DXT1: return &kDxt1;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: return &kDxt3;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return &kDxt5;
    case D3DFMT_D24S8:
    case D3DFMT_D15S1: return &kD24S8;
    case D3DFMT_D24X8: return &kD24X8;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: return &kD16;
    case D3DFMT_D32: return &kD32;
    default: return nullptr;
  }
}

const Probe& probe() {
  static std::once_flag once;
  static Probe result;
  std::call_once(once, [] { result = runProbe(); });
  return result;
}

bool offscreenDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") == 0;
}

// A desktop of 24 bits in 4 bytes is a 32-bit desktop to Direct3D, and a
// display that cannot tell its refresh rate runs at 60 Hz.
DisplayMode desktopMode(uint32_t adapter) {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &mode) != 0) return {};
  DisplayMode out;
  out.width = static_cast<uint32_t>(std::max(mode.w, 0));
  out.height = static_cast<uint32_t>(std::max(mode.h, 0));
  out.refreshRate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 60;
  out.format =
      mode.format != SDL_PIXELFORMAT_UNKNOWN && SDL_BITSPERPIXEL(mode.format) <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  return out;
}

// The modes SDL reports for the display (drivers without modes report one of
// size 0, which is left out) and the common sizes that fit the desktop, in
// either display format: the back buffer is drawn in the format asked for
// and stretched onto the screen, whatever the screen's own depth.
std::vector<DisplayMode> adapterModes(uint32_t adapter, uint32_t format) {
  std::vector<DisplayMode> modes;
  if (!isDisplayFormat(format) || adapter >= static_cast<uint32_t>(std::max(SDL_GetNumVideoDisplays(), 0))) {
    return modes;
  }
  const DisplayMode desktop = desktopMode(adapter);
  std::set<std::tuple<uint32_t, uint32_t, uint32_t>> sizes;
  const int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    sizes.insert({static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                  m.refresh_rate > 0 ? static_cast<uint32_t>(m.refresh_rate) : 60u});
  }
  for (const auto& s : kCommonSizes) {
    if (s[0] <= desktop.width && s[1] <= desktop.height) sizes.insert({s[0], s[1], desktop.refreshRate});
  }
  for (const auto& [w, h, refresh] : sizes) modes.push_back({w, h, refresh, format});
  return modes;
}

Caps adapterCaps(uint32_t adapter) {
  const Probe& p = probe();
  Caps c;
  c.deviceType = D3DDEVTYPE_HAL;
  c.adapterOrdinal = adapter;
  c.caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES;
  c.presentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.zCmpCaps = 0xFF;
  c.alphaCmpCaps = 0xFF;
  c.srcBlendCaps = 0x1FFF;
  c.destBlendCaps = 0x1FFF;
  c.maxTextureWidth = static_cast<uint32_t>(p.maxTextureSize);
  c.maxTextureHeight = static_cast<uint32_t>(p.maxTextureSize);
  c.maxAnisotropy = static_cast<uint32_t>(p.maxAnisotropy);
  c.maxTextureBlendStages = 8;
  c.maxSimultaneousTextures = 8;
  c.maxPrimitiveCount = 0xFFFFFF;
  c.maxVertexIndex = 0xFFFFFF;
  c.maxStreams = 16;
  c.maxStreamStride = 255;
  c.vertexShaderVersion = D3DVS_VERSION(3, 0);
  c.maxVertexShaderConst = 256;
  c.pixelShaderVersion = D3DPS_VERSION(3, 0);
  c.numSimultaneousRTs = 1;
  c.vs20Caps.numTemps = 32;
  c.vs20Caps.dynamicFlowControlDepth = 24;
  c.vs20Caps.staticFlowControlDepth = 4;
  c.ps20Caps.numTemps = 32;
  c.ps20Caps.dynamicFlowControlDepth = 24;
  c.ps20Caps.staticFlowControlDepth = 4;
  c.ps20Caps.numInstructionSlots = 512;
  c.maxVertexShader30InstructionSlots = 32768;
  c.maxPixelShader30InstructionSlots = 32768;
  return c;
}

bool textureFormatSupported(uint32_t format) {
  const GlFormat* f = glFormatOf(format);
  if (!f || f->depth) return false;
  return !f->compressed || probe().s3tc;
}

bool renderTargetFormatSupported(uint32_t format) {
  const GlFormat* f = glFormatOf(format);
  return f && f->renderable;
}

bool depthFormatSupported(uint32_t format) {
  const GlFormat* f = glFormatOf(format);
  return f && f->depth;
}

// Multisample types 2 to 16 are sample counts; the non-maskable type takes
// its count from the quality level, one level per count offered.
int samplesFor(uint32_t type, uint32_t quality) {
  const std::vector<int>& counts = probe().sampleCounts;
  if (type == D3DMULTISAMPLE_NONE) return quality == 0 ? 1 : 0;
  if (type == D3DMULTISAMPLE_NONMASKABLE) return quality < counts.size() ? counts[quality] : 0;
  if (type > D3DMULTISAMPLE_16_SAMPLES || quality != 0) return 0;
  return std::find(counts.begin(), counts.end(), static_cast<int>(type)) != counts.end() ? static_cast<int>(type) : 0;
}

uint32_t qualityLevels(uint32_t type) {
  if (type == D3DMULTISAMPLE_NONMASKABLE) return static_cast<uint32_t>(probe().sampleCounts.size());
  return samplesFor(type, 0) > 0 ? 1 : 0;
}

void CpuLevel::allocate(uint32_t w, uint32_t h, uint32_t f) {
  width = w;
  height = h;
  format = f;
  pitch = formatPitch(f, w);
  rows = formatRows(f, h);
  bytes.assign(static_cast<size_t>(pitch) * rows, 0);
  locked = false;
}

HResult CpuLevel::lock(LockedRect* out, const Rect* rect, uint32_t flags) {
  if (!out || locked) return D3DERR_INVALIDCALL;
  size_t offset = 0;
  if (!lockedOffset(rect, format, width, height, pitch, offset)) return D3DERR_INVALIDCALL;
  locked = true;
  lockFlags = flags;
  out->pitch = static_cast<int32_t>(pitch);
  out->bits = bytes.data() + offset;
  return D3D_OK;
}

}  // namespace platform::d3d9::gl
