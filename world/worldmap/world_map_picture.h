#pragma once
// The world map's picture: a fractal landscape of sea, shore, meadow, hills,
// mountains and forests, shaded by noise, dotted with icons, outlined,
// washed and laid over a background. Every draw is on the World channel.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace world {

inline constexpr uint32_t kMapSea = 0x00000000u;
inline constexpr uint32_t kMapShore = 0xFF6BB66Bu;
inline constexpr uint32_t kMapMeadow = 0xFF489148u;
inline constexpr uint32_t kMapHills = 0xFF244A24u;
inline constexpr uint32_t kMapMountain = 0xFFFFFFFFu;
inline constexpr uint32_t kMapForest = 0xFFFFAF64u;
inline constexpr uint32_t kMapOutline = 0xFF000000u;

enum MapIconKind : int32_t {
  kVillageIcon = 0,
  kPortIcon = 1,
  kTempleIcon = 2,
  kFortressIcon = 3,
  kRuinIcon = 4,
  kSiteIcon = 5,
  kMapIconKindCount = 6
};

// One noise-subdivision rectangle.
struct NoiseRect {
  int32_t x0, y0, x1, y1;
  float low, high;
};
inline constexpr uint32_t kNoiseRectBlock = 500;

// Boxes run from x0, y0 up to x1, y1 exclusive.
struct MapIcon {
  int32_t kind;
  int32_t x0, y0, x1, y1;
  int32_t centreX, centreY;
};

// A texture's texels read for the picture, row by row.
struct MapTexels {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> texels;
};
// False (after reporting why) when the texture cannot be read.
using MapTextureReader = std::function<bool(const char16_t* name, MapTexels& out)>;

// The first-in, first-out queue of rectangles, taken from blocks of 500;
// a block emptied at the front is kept for the back.
class NoiseRectQueue {
 public:
  void push(const NoiseRect& rect) {
    if (active_.empty() || tailSlot_ == kNoiseRectBlock) {
      active_.push_back(takeBlock());
      tailSlot_ = 0;
    }
    active_.back()[tailSlot_++] = rect;
  }
  bool pop(NoiseRect* out) {
    if (empty()) return false;
    *out = active_.front()[headSlot_++];
    if (headSlot_ == kNoiseRectBlock || (active_.size() == 1 && headSlot_ == tailSlot_)) {
      spare_.push_back(active_.front());
      active_.pop_front();
      headSlot_ = 0;
      if (active_.empty()) tailSlot_ = 0;
    }
    return true;
  }
  bool empty() const { return active_.empty(); }
  size_t blockCount() const { return owned_.size(); }
  void clear();

 private:
  NoiseRect* takeBlock();
  std::vector<std::unique_ptr<NoiseRect[]>> owned_;
  std::deque<NoiseRect*> active_;
  std::vector<NoiseRect*> spare_;
  uint32_t headSlot_ = 0, tailSlot_ = 0;
};

// What the last picture came to.
struct WorldMapStats {
  uint32_t pixels = 0, land = 0, mountain = 0, forest = 0;
  int32_t offset = 0, mountainLimit = 0, forestLimit = 0;
  uint32_t icons[kMapIconKindCount] = {};
  size_t scratchBytes = 0;  // the noise grids and the rectangle blocks at their largest
};

struct WorldMapWork {
  NoiseRectQueue queue;
  std::vector<MapIcon> icons;
  MapTextureReader readTexture;  // null: through the renderer
  WorldMapStats stats;
  // Searches stop after this many steps with their last classes.
  int32_t searchStepLimit = 100;
  int32_t iconTries = 10000;
};

void initWorldMapData(WorldMapWork& work);
void freeWorldMapData(WorldMapWork& work);

// Fills width x height pixels (cleared first); draws only when the width or
// the height is a power of two.
void buildWorldMap(WorldMapWork& work, int32_t width, int32_t height, uint32_t* pixels);

// A texture's texels through the renderer's texture manager.
bool readRendererTexture(const char16_t* name, MapTexels& out);

// Whether two exclusive boxes overlap on both axes (touching is not).
inline bool boxesIntersect(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, const MapIcon& b) {
  return ax0 < b.x1 && b.x0 < ax1 && ay0 < b.y1 && b.y0 < ay1;
}

}  // namespace world
