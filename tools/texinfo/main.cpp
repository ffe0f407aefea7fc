// texinfo [--game folder] [--env] [Key=value ...] [--png file] name.tex ...
// Loads each texture as the game does, over the game folder's file system
// and configuration (the build's game folder by default) on a device that
// never draws, and prints the record's fields and its image's table entry.
// --env loads from the environment texture folder; --png writes the image's
// top level (of the last texture named) as a PNG file.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/dds_reader.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif

namespace {

using namespace platform::d3d9;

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

std::string narrow(const char16_t* text) { return text ? platform::utf16ToUtf8(text) : std::string("(none)"); }

void printColour(const char* label, const float* c) {
  std::printf("  %-22s %.4f %.4f %.4f %.4f\n", label, c[0], c[1], c[2], c[3]);
}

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

bool writePng(Texture9* texture, const std::string& path) {
  SurfaceDesc d{};
  LockedRect locked{};
  if (FAILED(texture->getLevelDesc(0, &d)) || FAILED(texture->lockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
    return false;
  }
  std::vector<uint8_t> packed(size_t{formatPitch(d.format, d.width)} * formatRows(d.format, d.height));
  for (uint32_t y = 0; y < formatRows(d.format, d.height); ++y) {
    std::memcpy(packed.data() + size_t{y} * formatPitch(d.format, d.width),
                static_cast<const uint8_t*>(locked.bits) + size_t{y} * static_cast<size_t>(locked.pitch),
                formatPitch(d.format, d.width));
  }
  texture->unlockRect(0);
  std::vector<uint32_t> argb(size_t{d.width} * d.height);
  if (!platform::d3dx::decodeToArgb(d.format, packed.data(), d.width, d.height, argb.data())) return false;
  std::vector<uint8_t> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgba[i * 4] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
  }
  return stbi_write_png(path.c_str(), static_cast<int>(d.width), static_cast<int>(d.height), 4, rgba.data(),
                        static_cast<int>(d.width * 4)) != 0;
}

int usage() {
  std::fprintf(stderr, "usage: texinfo [--game folder] [--env] [Key=value ...] [--png file] name.tex ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game = VELMORROW_GAME_DIR, png, settings;
  bool environment = false;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--game" && i + 1 < argc) {
      game = argv[++i];
    } else if (a == "--png" && i + 1 < argc) {
      png = argv[++i];
    } else if (a == "--env") {
      environment = true;
    } else if (a.rfind("--", 0) == 0) {
      return usage();
    } else if (a.find('=') != std::string::npos) {
      settings += (settings.empty() ? "" : " ") + a;
    } else {
      names.push_back(a);
    }
  }
  if (names.empty()) return usage();
  if (!std::filesystem::is_directory(game)) {
    std::fprintf(stderr, "texinfo: no game folder %s\n", game.c_str());
    return 1;
  }

  // The user folder is a temporary one: nothing of the user's is read or written.
  const std::filesystem::path user = std::filesystem::temp_directory_path() / ("texinfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  int status = 0;
  {
    platform::HeadlessSystem system;
    system.moduleFileName = platform::utf8ToUtf16(std::filesystem::absolute(game).string() + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(user.string());
    system.install();
    auto& files = core::gGameFileSystem();
    files.findUserFolder(core::kProductName);
    files.openArchives();
    core::gConfig().loadConfig(settings.c_str(), u"game.cfg");

    auto* d3d = new RecordingDirect3D();
    PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    Device9* device = nullptr;
    if (FAILED(d3d->createDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
      std::fprintf(stderr, "texinfo: no device\n");
      return 1;
    }
    auto* renderer = new render::D3D9Renderer(d3d, device);
    renderer->md3dpp = p;
    device->getDeviceCaps(&renderer->deviceCaps);
    render::gRenderer = renderer;
    render::TextureManager& manager = render::gTextureManager();

    for (const std::string& name : names) {
      const std::u16string wide = platform::utf8ToUtf16(name);
      render::TextureRecord* record = manager.textureAt(manager.acquireTexture(wide.c_str(), environment, 0));
      if (!record) {
        std::fprintf(stderr, "texinfo: no record for %s\n", name.c_str());
        status = 1;
        continue;
      }
      render::ensureTextureLoaded(record);
      std::printf("%s\n", name.c_str());
      printRecord(*record);
      const auto* entry = record->imageTexture < 0
                              ? nullptr
                              : core::ptrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(record->imageTexture));
      if (entry && entry->texture) {
        SurfaceDesc d{};
        entry->texture->getLevelDesc(0, &d);
        float average[4] = {0, 0, 0, 1};
        Surface9* smallest = nullptr;
        if (SUCCEEDED(entry->texture->getSurfaceLevel(entry->texture->getLevelCount() - 1, &smallest))) {
          render::surfaceColour(smallest, average);
          smallest->release();
        }
        std::printf(
            "  image entry: id %d, references %d, name %s, format %s (%u), %u x %u, levels %u, average %.4f "
            "%.4f %.4f %.4f\n",
            entry->id, entry->references, narrow(entry->name).c_str(), formatName(d.format), d.format, d.width,
            d.height, entry->texture->getLevelCount(), average[0], average[1], average[2], average[3]);
        if (!png.empty() && &name == &names.back() && !writePng(entry->texture, png)) {
          std::fprintf(stderr, "texinfo: cannot write %s\n", png.c_str());
          status = 1;
        }
      } else {
        std::printf("  image entry: none\n");
        status = 1;
      }
    }
    for (const auto& box : system.boxes) std::fprintf(stderr, "box: %s\n", platform::utf16ToUtf8(box.text).c_str());

    manager.destroyAllTextures();
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    delete renderer;
    files.closeArchives();
  }
  std::filesystem::remove_all(user);
  return status;
}
