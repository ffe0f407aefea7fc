// texinfo [--game folder] [--env] [Key=value ...] [--png file] [--target]
//         [--seed s] [--cells n] [--dirt n] [--tone strength n]
//         [--wang e0,e1,e2,e3] [--uvmap uOrigin uLength vOrigin vLength] name.tex ...
// Loads each texture as the game does, over the game folder's file system
// and configuration (the build's game folder by default) on a device that
// never draws, and prints the record's fields and its image's table entry.
// --env loads from the environment texture folder; --png writes the image's
// top level (of the last texture named) as a PNG file. --target loads on the
// OpenGL device instead (offscreen under SDL_VIDEODRIVER=offscreen) and
// writes for --png what post-processing sees: the picture drawn into a
// render-target texture, that texture drawn onto a back buffer of the
// picture's size, the back buffer read back (opaque, as a screen is).
// Atlas draws go to the terrain channel, seeded with --seed (1 unless given)
// before each texture's draws: --cells and --dirt print n cells of the
// texture's atlas or dirt atlas (orientation code and corners A B C D),
// --tone n tone colours of that strength, --uvmap the texture's mapping of
// surface coordinates in metres. --wang prints the Wang tile chosen for the
// edges and its corners; it needs no texture.
#include <stb/stb_image_write.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/random_channels.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/dds_reader.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

#ifndef VELMORROW_GAME_DIR
// Used when the build defines no folder of its own; a relative path, so it is looked up from the
// working directory. --game overrides either.
#define VELMORROW_GAME_DIR "game"
#endif

namespace {

using namespace platform::d3d9;

// Formats not listed share one name; the caller prints the numeric value beside it, so they can
// still be told apart.
const char* formatName(uint32_t format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return "A8R8G8B8";
    case D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case D3DFMT_R8G8B8: return "R8G8B8";
    case D3DFMT_R5G6B5: return "R5G6B5";
    case D3DFMT_X1R5G5B5: return "X1R5G5B5";
    case D3DFMT_A1R5G5B5: return "A1R5G5B5";
    case D3DFMT_A4R4G4B4: return "A4R4G4B4";
    case D3DFMT_A8: return "A8";
    case D3DFMT_L8: return "L8";
    case D3DFMT_DXT1: return "DXT1";
    case D3DFMT_DXT2: return "DXT2";
    case D3DFMT_DXT3: return "DXT3";
    case D3DFMT_DXT4: return "DXT4";
    case D3DFMT_DXT5: return "DXT5";
    default: return "other";
  }
}

// A null name becomes a printable word, since passing null to %s is undefined. The result is a
// temporary: its c_str() lasts only until the end of the printf call that uses it.
std::string narrow(const char16_t* text) { return text ? platform::utf16ToUtf8(text) : std::string("(none)"); }

void printColour(const char* label, const float* c) {
  std::printf("  %-22s %.4f %.4f %.4f %.4f\n", label, c[0], c[1], c[2], c[3]);
}

// Reads the record without changing it. main calls it after ensureTextureLoaded, so that what
// loading fills in is there to print. The device texture values are ids, not pointers, and main
// takes a negative image id to mean that there is no image.
void printRecord(const render::TextureRecord& r) {
  std::printf("  %-22s %d\n", "handle", r.handle);
  std::printf("  %-22s %u\n", "references", r.references);
  std::printf("  %-22s %s\n", "name", narrow(r.name).c_str());
  std::printf("  %-22s emissive %d generated %d wrapped %d plainLayer %d interface %d terrain %d environment %d\n",
              "flags", r.emissive, r.generated, r.wrapped, r.plainLayer, r.interface, r.terrain, r.environment);
  std::printf("  %-22s downsample %d large %d precomputed %d\n", "normal map flags", r.downsampleNormalMap,
              r.largeNormalMap, r.precomputedNormalMap);
  std::printf("  %-22s %d\n", "shader kind", r.shaderKind);
  std::printf("  %-22s %d %d %d\n", "frame counts", r.frameCounts[0], r.frameCounts[1], r.frameCounts[2]);
  std::printf("  %-22s %.4f\n", "animation cycle", r.animationCycle);
  std::printf("  %-22s %.4f %.4f %.4f\n", "frame times", r.frameTimes[0], r.frameTimes[1], r.frameTimes[2]);
  // The index selects the list: 0 image, 1 normal, 2 gloss. An empty list still prints its label,
  // so the output keeps the same number of lines.
  for (int kind = 0; kind < 3; ++kind) {
    std::printf("  %-22s", kind == 0 ? "image frames" : kind == 1 ? "normal frames" : "gloss frames");
    for (uint32_t i = 0; i < r.frameLists[kind].count; ++i) std::printf(" %d", r.frameLists[kind].items[i]);
    std::printf("\n");
  }
  std::printf("  %-22s %d\n", "surface type", r.surfaceType);
  std::printf("  %-22s %d\n", "pixel format code", r.pixelFormatCode);
  std::printf("  %-22s %d\n", "memory pool code", r.memoryPoolCode);
  std::printf("  %-22s %d\n", "square cells", r.squareCells);
  std::printf("  %-22s %d\n", "alpha mode", r.alphaMode);
  std::printf("  %-22s image %d normal %d dirt %d gloss %d\n", "device textures", r.imageTexture, r.normalTexture,
              r.dirtTexture, r.glossTexture);
  std::printf("  %-22s %d x %d, snap %d %d, metres %.4f %.4f\n", "dirt", r.dirtCellsAcross, r.dirtCellsDown,
              r.dirtSnapU, r.dirtSnapV, r.dirtMetersU, r.dirtMetersV);
  printColour("average colour", r.averageColour);
  printColour("corner shade", r.cornerShade);
  std::printf("  %-22s %.4f %.4f\n", "metres u v", r.metersU, r.metersV);
  std::printf("  %-22s %d x %d\n", "atlas cells", r.cellsAcross, r.cellsDown);
  std::printf("  %-22s %d %d\n", "snap u v", r.snapU, r.snapV);
  std::printf("  %-22s %.4f %.4f\n", "phong", r.phongExponent, r.phongCoefficient);
  printColour("emissive colour", r.emissiveColour);
  printColour("HDR emissive colour", r.hdrEmissiveColour);
  std::printf("  %-22s %.4f\n", "emissive radius", r.emissiveSourceRadius);
  std::printf("  %-22s %.4f\n", "HDR intensity", r.hdrIntensity);
  std::printf("  %-22s doNotFlip %d doNotRotate %d noRandomTone %d loaded %d wangTile %d\n", "switches", r.doNotFlip,
              r.doNotRotate, r.noRandomTone, r.imagesLoaded, r.wangTileAtlas);
  std::printf("  %-22s alpha bits %d, bpp %d, mip levels %d\n", "from the file", r.alphaBits, r.bitsPerPixel,
              r.mipLevels);
  std::printf("  %-22s %u x %u\n", "image size", r.imageWidth, r.imageHeight);
  std::printf("  %-22s %u x %u\n", "normal map size", r.normalMapWidth, r.normalMapHeight);
  std::printf("  %-22s amplitude %.4f, w %.4f, reflectivity %.4f\n", "other", r.normalMapAmplitude, r.wValue,
              r.reflectivity);
}

// Copies the top level out of the texture, decodes it to 32-bit ARGB and reorders the bytes for
// the PNG writer. Returns false when the level can't be described or locked, its format can't be
// decoded, or the file can't be written.
bool writePng(Texture9* texture, const std::string& path) {
  SurfaceDesc d{};
  LockedRect locked{};
  if (FAILED(texture->getLevelDesc(0, &d)) || FAILED(texture->lockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
    return false;
  }
  // Sized in storage rows, not pixel rows: a block-compressed format such as DXT1 stores four
  // pixel rows in one row of blocks.
  std::vector<uint8_t> packed(size_t{formatPitch(d.format, d.width)} * formatRows(d.format, d.height));
  for (uint32_t y = 0; y < formatRows(d.format, d.height); ++y) {
    // The locked pitch may be wider than the packed row, so rows are copied one at a time and the
    // padding is dropped.
    std::memcpy(packed.data() + size_t{y} * formatPitch(d.format, d.width),
                static_cast<const uint8_t*>(locked.bits) + size_t{y} * static_cast<size_t>(locked.pitch),
                formatPitch(d.format, d.width));
  }
  // The decoder works on the packed copy, so the lock can end here and no later return leaves the
  // texture locked.
  texture->unlockRect(0);
  std::vector<uint32_t> argb(size_t{d.width} * d.height);
  if (!platform::d3dx::decodeToArgb(d.format, packed.data(), d.width, d.height, argb.data())) return false;
  std::vector<uint8_t> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    // Moves alpha from the top byte to the end: 0x80FF4020 becomes the bytes FF 40 20 80, in the
    // R, G, B, A order the PNG writer expects.
    rgba[i * 4] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
  }
  return stbi_write_png(path.c_str(), static_cast<int>(d.width), static_cast<int>(d.height), 4, rgba.data(),
                        static_cast<int>(d.width * 4)) != 0;
}

// What the atlas options ask for; counts of 0 print nothing.
struct AtlasRequest {
  // One request serves all the textures named; the seed is applied again for each of them.
  uint32_t seed = 1;
  uint32_t cells = 0, dirtCells = 0, tones = 0;
  float toneStrength = 0.0f;
  bool uvmap = false;
  // In the order of the command line: u origin, u length, v origin, v length.
  float uvArguments[4] = {};
};

// Expects four corners. Starts with a space and prints no newline, so the caller ends the line.
void printCorners(const render::TexCoord* c) {
  for (int i = 0; i < 4; ++i) std::printf(" (%.4f, %.4f)", c[i].u, c[i].v);
}

// Prints the draws in a fixed order: cells, dirt cells, then tones. They share one random channel,
// so asking for more cells can change the dirt cells and tones that follow; compare runs with the
// same options.
void printAtlasDraws(render::TextureRecord* record, const AtlasRequest& request) {
  constexpr uint32_t channel = core::kRandomTerrain;
  // Seeding here, once per texture, keeps a texture's results independent of the names before it
  // on the command line.
  core::gRandomChannels().initRandomChannel(channel, request.seed, 0, 0);
  for (int dirt = 0; dirt < 2; ++dirt) {
    const uint32_t n = dirt ? request.dirtCells : request.cells;
    if (n) std::printf("  %s (seed %u, channel terrain)\n", dirt ? "dirt cells" : "cells", request.seed);
    for (uint32_t i = 0; i < n; ++i) {
      render::TexCoord c[4];
      const uint32_t code = dirt ? render::randomDirtCell(record, c[0], c[1], c[2], c[3], channel)
                                 : render::randomTextureCell(record, c[0], c[1], c[2], c[3], channel);
      std::printf("    code %u corners", code);
      printCorners(c);
      std::printf("\n");
    }
  }
  if (request.tones) std::printf("  tones (strength %.4f, seed %u)\n", request.toneStrength, request.seed);
  for (uint32_t i = 0; i < request.tones; ++i) {
    core::Color4 colour;
    render::randomToneColor(record, channel, request.toneStrength, colour);
    std::printf("    %.4f %.4f %.4f %.4f\n", colour.r, colour.g, colour.b, colour.a);
  }
  if (request.uvmap) {
    const float* a = request.uvArguments;
    float uOffset = 0, uScale = 0, vOffset = 0, vScale = 0;
    // The last four arguments are outputs, filled through references.
    render::textureUvMapping(record, a[0], a[1], a[2], a[3], uOffset, uScale, vOffset, vScale);
    std::printf("  uv mapping: u offset %.6f, u scale %.6f, v offset %.6f, v scale %.6f\n", uOffset, uScale, vOffset,
                vScale);
  }
}

// Edges sit one to a byte, the first in the top byte: 0x01020304 prints as 1,2,3,4.
void printEdges(uint32_t code) {
  std::printf("%u,%u,%u,%u (0x%08X)", code >> 24, (code >> 16) & 0xFF, (code >> 8) & 0xFF, code & 0xFF, code);
}

// Shows the requested edges, then the edges of the tile chosen for them, then that tile's corners.
void printWang(const uint32_t edges[4]) {
  uint32_t code = render::packWangCode(edges[0], edges[1], edges[2], edges[3]);
  std::printf("wang ");
  printEdges(code);
  // The choice is written back into code, so the requested edges have to be printed before this
  // call.
  render::chooseWangTile(code);
  std::printf(" -> ");
  printEdges(code);
  render::TexCoord c[4];
  // The corners are read only when the lookup succeeds; until then the array holds no values.
  if (render::wangTileUVs(code, c[0], c[1], c[2], c[3])) {
    std::printf(": corners");
    printCorners(c);
    std::printf("\n");
  } else {
    std::printf(": no tile has it, corners unchanged\n");
  }
}

// Numbers of an option: false when one is missing, malformed or out of range.
bool readUnsigned(const char* text, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  // strtoul alone is too lenient: it accepts a minus sign and wraps the value, and it stops
  // quietly at trailing text. So "12x", "-5" and an empty string are all refused. A number too big
  // for the type comes back as the largest value, which the limit catches. The limit also bounds
  // how many lines a count option can print.
  if (end == text || *end || text[0] == '-' || v > 1000000) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}
// Unlike readUnsigned, this stores the parsed value even when it returns false, so a caller must
// not use the output after a failure. The finite test refuses "inf", "nan" and numbers too large
// for a float.
bool readNumber(const char* text, float* out) {
  char* end = nullptr;
  *out = std::strtof(text, &end);
  return end != text && !*end && std::isfinite(*out);
}
bool readEdges(const std::string& text, uint32_t edges[4]) {
  std::stringstream in(text);
  std::string part;
  int n = 0;
  while (std::getline(in, part, ',')) {
    // The count is tested first so that a fifth number is refused before it could be stored past
    // the end of edges. Values stop at 255 because an edge takes one byte of the Wang code. An
    // empty part, as in "1,,3,4", fails in readUnsigned.
    if (n == 4 || !readUnsigned(part.c_str(), &edges[n]) || edges[n] > 255) return false;
    ++n;
  }
  return n == 4;
}

// The offscreen OpenGL device --target draws on: a hidden window of its own.
struct GlTarget {
  SDL_Window* window = nullptr;
  bool videoStarted = false;
  // Undoes whatever open() managed to do, even if it stopped halfway: the resolver goes first so
  // that it can't hand out a dead window, then the window, then the video subsystem it depends on.
  ~GlTarget() {
    platform::d3d9::setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // On failure nothing is undone here; the destructor does that, and the caller can still read
  // SDL_GetError.
  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted = true;
    // The size matches the 64 x 64 back buffer that main first asks for. The OpenGL flag is needed
    // for a context to be made on this window.
    window = SDL_CreateWindow("texinfo", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The handle given to the device is the SDL window pointer itself, so resolving it is just a
    // cast back.
    platform::d3d9::setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
    return window != nullptr;
  }
};

// The field order must match the vertex format set in writeThroughTarget: transformed position,
// diffuse colour, one texture coordinate pair. The stride is 16 + 4 + 8 = 28 bytes.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

// A texture over the whole of the current target, texel for texel.
bool drawWhole(Device9* device, Texture9* texture, uint32_t width, uint32_t height) {
  // For a width of 256 the quad runs from x = -0.5 to 255.5. Pixel 0, whose centre is x = 0, then
  // gets u = 0.5 / 256, the centre of texel 0; without the shift it would sample on the edge
  // between texels.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Direct3D's pixel centres: corners half a pixel up and left.
  const ScreenVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                             {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                             {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                             {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  device->setTexture(0, texture);
  const bool drawn = SUCCEEDED(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)));
  // Unbinding keeps the stage from holding on to a texture that the caller may release or draw
  // into next.
  device->setTexture(0, nullptr);
  return drawn;
}

// The path post-processing takes: the picture into a render-target texture,
// that texture onto the back buffer (made the picture's size), read back.
bool writeThroughTarget(render::D3D9Renderer& renderer, Texture9* picture, const std::string& path) {
  // Works in this order: resize the back buffer, make the target, draw both passes, release the
  // target, then read the back buffer. The device keeps its new size and render states afterwards,
  // which suits main because it calls this only for the last texture.
  Device9* device = renderer.device;
  SurfaceDesc d{};
  if (FAILED(picture->getLevelDesc(0, &d))) return false;
  renderer.md3dpp.backBufferWidth = d.width;
  renderer.md3dpp.backBufferHeight = d.height;
  // The reset comes before the target is created because Direct3D 9 refuses to reset while
  // render-target textures exist.
  if (FAILED(device->reset(&renderer.md3dpp))) return false;
  render::DeviceTextureId target = -1;
  renderer.createRenderTargetTexture(&target, d.width, d.height);
  // The id starts at -1, so a creation that leaves it unset is caught here before the id is used
  // as an index.
  const auto* entry = target < 0 ? nullptr : core::ptrArrayAt(renderer.deviceTextures, static_cast<uint32_t>(target));
  if (!entry || !entry->texture) return false;
  // With depth testing, culling and blending off, the quad simply replaces the pixels it covers,
  // and the picture's alpha reaches the target unblended.
  device->setRenderState(D3DRS_ZENABLE, 0);
  device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->setRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->setFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  for (uint32_t type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) {
    // Point sampling copies single texels; a linear filter could mix neighbours and change the
    // colours being checked.
    device->setSamplerState(0, type, D3DTEXF_POINT);
  }
  // Failures are remembered in drawn instead of returned at once, so that the render target is
  // restored, the scene ended and the texture released on every path.
  bool drawn = SUCCEEDED(device->beginScene());
  renderer.setRenderTargetTexture(target);
  device->clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  drawn = drawn && drawWhole(device, picture, d.width, d.height);
  // The target must be unbound before the second pass samples it: a texture can't be read while it
  // is being drawn into.
  renderer.restoreRenderTarget();
  device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  drawn = drawn && drawWhole(device, entry->texture, d.width, d.height);
  device->endScene();
  // entry is not used after this line, as it describes the texture being released.
  renderer.releaseDeviceTexture(&target);
  if (!drawn) return false;

  Surface9* back = nullptr;
  Surface9* copy = nullptr;
  // Each step runs only if the one before it succeeded, so surfaces not obtained stay null and are
  // skipped by the releases below. The copy has the size and format of the back buffer and lives
  // in system memory, as getRenderTargetData requires.
  bool ok = SUCCEEDED(device->getRenderTarget(0, &back)) &&
            SUCCEEDED(device->createOffscreenPlainSurface(d.width, d.height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                          nullptr)) &&
            SUCCEEDED(device->getRenderTargetData(back, copy));
  std::vector<uint8_t> rgba(size_t{d.width} * d.height * 4);
  LockedRect locked{};
  if (ok && SUCCEEDED(copy->lockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    for (uint32_t y = 0; y < d.height; ++y) {
      const auto* row = static_cast<const uint8_t*>(locked.bits) + size_t{y} * static_cast<size_t>(locked.pitch);
      for (uint32_t x = 0; x < d.width; ++x) {
        uint8_t* out = &rgba[(size_t{y} * d.width + x) * 4];
        // An X8R8G8B8 pixel lies in memory as blue, green, red, unused, so red is taken from byte
        // 2 and blue from byte 0.
        out[0] = row[x * 4 + 2];
        out[1] = row[x * 4 + 1];
        out[2] = row[x * 4];
        out[3] = 0xFF;
      }
    }
    copy->unlockRect();
  } else {
    ok = false;
  }
  if (copy) copy->release();
  // getRenderTarget adds a reference to the surface it returns, so it has to be given back here.
  if (back) back->release();
  return ok && stbi_write_png(path.c_str(), static_cast<int>(d.width), static_cast<int>(d.height), 4, rgba.data(),
                              static_cast<int>(d.width * 4)) != 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: texinfo [--game folder] [--env] [Key=value ...] [--png file] [--target] [--seed s] [--cells n] "
               "[--dirt n] [--tone strength n] [--wang e0,e1,e2,e3] [--uvmap uOrigin uLength vOrigin vLength] "
               "name.tex ...\n");
  // Exit status 2 means bad arguments; the failures that main reports itself give 1.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game = VELMORROW_GAME_DIR, png, settings;
  bool environment = false, throughTarget = false, wang = false;
  uint32_t edges[4] = {};
  AtlasRequest atlas;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // How many arguments follow this one. An option with too few values fails its own test and
    // falls through to the "--" branch: a final "--tone 0.5" leaves one where two are needed, so
    // usage is printed.
    const int left = argc - 1 - i;
    if (a == "--game" && left >= 1) {
      game = argv[++i];
    } else if (a == "--png" && left >= 1) {
      png = argv[++i];
    } else if (a == "--env") {
      environment = true;
    } else if (a == "--target") {
      throughTarget = true;
    } else if (a == "--seed" && left >= 1) {
      if (!readUnsigned(argv[++i], &atlas.seed)) return usage();
    } else if ((a == "--cells" || a == "--dirt") && left >= 1) {
      if (!readUnsigned(argv[++i], a == "--cells" ? &atlas.cells : &atlas.dirtCells)) return usage();
    } else if (a == "--tone" && left >= 2) {
      // Both values are read by offset before i moves past them.
      if (!readNumber(argv[i + 1], &atlas.toneStrength) || !readUnsigned(argv[i + 2], &atlas.tones)) return usage();
      i += 2;
    } else if (a == "--wang" && left >= 1) {
      if (!readEdges(argv[++i], edges)) return usage();
      wang = true;
    } else if (a == "--uvmap" && left >= 4) {
      for (float& v : atlas.uvArguments) {
        if (!readNumber(argv[++i], &v)) return usage();
      }
      atlas.uvmap = true;
    } else if (a.rfind("--", 0) == 0) {
      // This test comes before the one for '=', so an unknown option such as --x=1 is refused and
      // not taken for a setting.
      return usage();
    } else if (a.find('=') != std::string::npos) {
      // Settings are joined with spaces into the one string that loadConfig takes: "a=1" and "b=2"
      // become "a=1 b=2".
      settings += (settings.empty() ? "" : " ") + a;
    } else {
      names.push_back(a);
    }
  }
  if (names.empty() && !wang) return usage();
  if (throughTarget && png.empty()) return usage();
  if (wang) printWang(edges);
  // A run with only --wang ends here, before a game folder or a device is needed.
  if (names.empty()) return 0;
  if (!std::filesystem::is_directory(game)) {
    std::fprintf(stderr, "texinfo: no game folder %s\n", game.c_str());
    return 1;
  }

  // The user folder is a temporary one: nothing of the user's is read or written.
  const std::filesystem::path user = std::filesystem::temp_directory_path() / ("texinfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  int status = 0;
  {
    // The block makes the system object and the GL window go away before the user folder is
    // deleted below. The system is installed before the file system and configuration are first
    // used.
    platform::HeadlessSystem system;
    system.moduleFileName = platform::utf8ToUtf16(std::filesystem::absolute(game).string() + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(user.string());
    system.install();
    auto& files = core::gGameFileSystem();
    files.findUserFolder(core::kProductName);
    files.openArchives();
    core::gConfig().loadConfig(settings.c_str(), u"game.cfg");

    // Declared before the renderer is created, so its destructor runs after the renderer has been
    // shut down and deleted, and the window outlives the device drawing on it. Without --target it
    // is never opened and its window stays null.
    GlTarget gl;
    if (throughTarget && !gl.open()) {
      std::fprintf(stderr, "texinfo: no window for the OpenGL device: %s\n", SDL_GetError());
      return 1;
    }
    Direct3D9* d3d = throughTarget ? createGlDirect3D() : new RecordingDirect3D();
    PresentParameters p;
    p.windowed = 1;
    // Only a starting size for --target; writeThroughTarget resets the device to the picture's
    // size.
    p.backBufferWidth = throughTarget ? 64 : 640;
    p.backBufferHeight = throughTarget ? 64 : 480;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.deviceWindow = gl.window;
    Device9* device = nullptr;
    if (FAILED(d3d->createDevice(0, D3DDEVTYPE_HAL, gl.window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
      std::fprintf(stderr, "texinfo: no device\n");
      d3d->release();
      return 1;
    }
    auto* renderer = new render::D3D9Renderer(d3d, device);
    // Set before any texture is loaded: the loading calls below take no renderer argument, so they
    // have no other way to be given this one.
    render::gRenderer = renderer;
    render::TextureManager& manager = render::gTextureManager();

    for (const std::string& name : names) {
      const std::u16string wide = platform::utf8ToUtf16(name);
      render::TextureRecord* record = manager.textureAt(manager.acquireTexture(wide.c_str(), environment, 0));
      if (!record) {
        std::fprintf(stderr, "texinfo: no record for %s\n", name.c_str());
        status = 1;
        // A name without a record marks the run as failed but doesn't stop it; the remaining names
        // are still printed.
        continue;
      }
      // Acquiring may give a record whose images are not loaded yet, so loading is forced before
      // the fields are printed.
      render::ensureTextureLoaded(record);
      std::printf("%s\n", name.c_str());
      printRecord(*record);
      const auto* entry = record->imageTexture < 0
                              ? nullptr
                              : core::ptrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(record->imageTexture));
      if (entry && entry->texture) {
        SurfaceDesc d{};
        entry->texture->getLevelDesc(0, &d);
        // Opaque black is printed if the smallest level can't be fetched.
        float average[4] = {0, 0, 0, 1};
        Surface9* smallest = nullptr;
        // The last mip level stands for the whole picture: a 256 x 256 image with a full chain has
        // 9 levels, and index 8 is a single pixel.
        if (SUCCEEDED(entry->texture->getSurfaceLevel(entry->texture->getLevelCount() - 1, &smallest))) {
          render::surfaceColour(smallest, average);
          smallest->release();
        }
        std::printf(
            "  image entry: id %d, references %d, name %s, format %s (%u), %u x %u, levels %u, average %.4f "
            "%.4f %.4f %.4f\n",
            entry->id, entry->references, narrow(entry->name).c_str(), formatName(d.format), d.format, d.width,
            d.height, entry->texture->getLevelCount(), average[0], average[1], average[2], average[3]);
        // Compares addresses, not text, so a name given twice still writes the PNG once, on its
        // last appearance.
        if (!png.empty() && &name == &names.back() &&
            !(throughTarget ? writeThroughTarget(*renderer, entry->texture, png) : writePng(entry->texture, png))) {
          std::fprintf(stderr, "texinfo: cannot write %s\n", png.c_str());
          status = 1;
        }
      } else {
        std::printf("  image entry: none\n");
        // A record without an image counts as a failure, though its fields have been printed and
        // its atlas draws still follow.
        status = 1;
      }
      printAtlasDraws(record, atlas);
    }
    // Message boxes raised during the run were collected by the headless system; they go to
    // standard error, apart from the report.
    for (const auto& box : system.boxes) std::fprintf(stderr, "box: %s\n", platform::utf16ToUtf8(box.text).c_str());

    // Textures are destroyed while gRenderer still points at the renderer that holds their device
    // textures. Only then is the global cleared and the renderer shut down and deleted.
    manager.destroyAllTextures();
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    delete renderer;
    files.closeArchives();
  }
  std::filesystem::remove_all(user);
  return status;
}
