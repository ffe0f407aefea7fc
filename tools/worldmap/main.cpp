// worldmap --game <folder> --seed <n> [--screen <W>x<H>] [--picture <out.png>] [--size <W>x<H>]
//
// Seeds the Quests and World channels as a game start does under
// VELMORROW_SEED, loads the game folder's pick mask and generates the sites
// the world-map screen would show:
//   mask <w>x<h> usable=<h>
//   site <i> x= y= u= v= kind= zone= reward= place="" location="" story="" goal=""
// (a newline in a text as \n); with --screen each site line ends with the
// dagger box on that screen, box=<x0>..<x1>,<y0>..<y1>, both ends included.
// --picture builds the map picture (--size, 1024x1024 by default) with the
// game folder's icon, wash and background textures, writes it as a PNG and prints
//   picture pixels= land= mountain= forest= offset= mountainLimit= forestLimit=
//           icons=<village>,<port>,<temple>,<fortress>,<ruin>,<site>
// Every reported error goes to standard error as "error: <text>" and makes
// the exit code 1.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "world/images/image_map.h"
#include "world/worldmap/world_map_data.h"
#include "world/worldmap/world_map_picture.h"

namespace {

using platform::utf16ToUtf8;
using platform::utf8ToUtf16;

int usage() {
  std::fprintf(stderr,
               "usage: worldmap --game <folder> --seed <n> [--screen <W>x<H>] [--picture <out.png>] "
               "[--size <W>x<H>]\n");
  return 2;
}

bool parseSize(const std::string& text, int32_t* w, int32_t* h) {
  char* end = nullptr;
  const long a = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != 'x') return false;
  char* end2 = nullptr;
  const long b = std::strtol(end + 1, &end2, 10);
  if (!end2 || *end2 != 0 || a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
  *w = static_cast<int32_t>(a);
  *h = static_cast<int32_t>(b);
  return true;
}

// Quotes and backslashes escaped, newlines as \n.
std::string quoted(const std::u16string& text) {
  std::string out;
  for (char c : utf16ToUtf8(text.c_str())) {
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += '\\', out += c;
    else out += c;
  }
  return "\"" + out + "\"";
}

// Every box reported, as error lines; true when there were none.
bool reportErrors(platform::HeadlessSystem& system) {
  for (const auto& box : system.boxes) std::fprintf(stderr, "error: %s\n", utf16ToUtf8(box.text).c_str());
  const bool clean = system.boxes.empty();
  system.boxes.clear();
  return clean;
}

// A ".tex" name's image, the same name with ".dds", from the entity textures.
bool readFolderTexture(const char16_t* name, world::MapTexels& out) {
  std::u16string file = name;
  if (file.size() > 4) file.replace(file.size() - 4, 4, u".dds");
  world::ImageMap image;
  if (!world::loadImageMap(image, world::kEntityImage, file.c_str())) return false;
  out.width = image.width;
  out.height = image.height;
  out.texels.assign(image.pixels.get(), image.pixels.get() + size_t{image.width} * image.height);
  return true;
}

bool writePicture(const std::string& path, int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, picture;
  long long seed = -1;
  int32_t screenW = 0, screenH = 0, sizeW = 1024, sizeH = 1024;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--game") game = value;
    else if (arg == "--seed" && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
             value.size() <= 10)
      seed = std::strtoll(value.c_str(), nullptr, 10);
    else if (arg == "--screen" && parseSize(value, &screenW, &screenH)) continue;
    else if (arg == "--size" && parseSize(value, &sizeW, &sizeH)) continue;
    else if (arg == "--picture") picture = value;
    else return usage();
  }
  if (game.empty() || seed < 0 || seed > 0xFFFFFFFFll) return usage();

  const std::string docs =
      (std::filesystem::temp_directory_path() / ("worldmap-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(docs);
  platform::HeadlessSystem system;
  system.moduleFileName = utf8ToUtf16(game + "/velmorrow");
  system.documentsFolder = utf8ToUtf16(docs);
  system.install();
  // Images are read on a recording device: no window is needed.
  platform::d3d9::provideDirect3DExport();
  platform::d3d9::installDirect3DFactory([] { return new platform::d3d9::RecordingDirect3D(); });
  int result = 0;
  if (!core::gGameFileSystem().findUserFolder(u"Velmorrow")) {
    result = 1;
  } else {
    auto& channels = core::gRandomChannels();
    for (uint32_t channel : {core::kRandomQuests, core::kRandomWorld})
      channels.initRandomChannel(channel, static_cast<uint32_t>(seed), 0, 0);

    world::WorldMapData& data = world::gWorldMapData();
    world::loadWorldMapPickMask(data);
    world::generateRandomWorld(data);
    std::printf("mask %ux%u usable=%d\n", data.pickMask.width, data.pickMask.height, data.usableHeight);
    for (size_t i = 0; i < data.sites.size(); ++i) {
      const world::WorldSite& s = *data.sites[i];
      std::printf("site %zu x=%d y=%d u=%.6g v=%.6g kind=%d zone=%s reward=%d place=%s location=%s story=%s goal=%s", i,
                  s.x, s.y, static_cast<double>(s.u), static_cast<double>(s.v), s.siteKind,
                  utf16ToUtf8(s.zoneKind.c_str()).c_str(), s.rewardGroup, quoted(s.placeName).c_str(),
                  quoted(s.locationText).c_str(), quoted(s.storyText).c_str(), quoted(s.goalText).c_str());
      if (screenW > 0) {
        // As the screen sizes a dagger: X = trunc(W x u), Y = trunc(H x v), X..X + 16, Y - 32..Y.
        const auto x = static_cast<int32_t>(static_cast<float>(screenW) * s.u);
        const auto y = static_cast<int32_t>(static_cast<float>(screenH) * s.v);
        std::printf(" box=%d..%d,%d..%d", x, x + 16, y - 32, y);
      }
      std::printf("\n");
    }

    if (!picture.empty()) {
      std::vector<uint32_t> pixels(static_cast<size_t>(sizeW) * static_cast<size_t>(sizeH));
      world::WorldMapWork work;
      world::initWorldMapData(work);
      work.readTexture = readFolderTexture;
      world::buildWorldMap(work, sizeW, sizeH, pixels.data());
      const world::WorldMapStats& st = work.stats;
      std::printf(
          "picture pixels=%u land=%u mountain=%u forest=%u offset=%d mountainLimit=%d forestLimit=%d "
          "icons=%u,%u,%u,%u,%u,%u\n",
          st.pixels, st.land, st.mountain, st.forest, st.offset, st.mountainLimit, st.forestLimit,
          st.icons[world::kVillageIcon], st.icons[world::kPortIcon], st.icons[world::kTempleIcon],
          st.icons[world::kFortressIcon], st.icons[world::kRuinIcon], st.icons[world::kSiteIcon]);
      world::freeWorldMapData(work);
      if (!writePicture(picture, sizeW, sizeH, pixels)) {
        std::fprintf(stderr, "error: cannot write %s\n", picture.c_str());
        result = 1;
      }
    }
    world::freeImageMap(data.pickMask);
    data.sites.clear();
  }
  if (!reportErrors(system)) result = 1;
  platform::d3d9::installDirect3DFactory(nullptr);
  core::gGameFileSystem().closeArchives();
  std::error_code ignored;
  std::filesystem::remove_all(docs, ignored);
  return result;
}
