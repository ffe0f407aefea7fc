/*
 * Paints a random overworld map into a pixel buffer the caller owns. buildWorldMap sums noise
 * fields into heights, sorts them into sea and land classes, adds forests from a fresh field,
 * shades each class, and then lays icons, a wash, outlines and a background over the result. The
 * picture itself carries the state between steps: classes are found again by their exact colour
 * and open water by the pixel value 0, so the steps can't be reordered freely. WorldMapWork keeps
 * the noise queue, the placed icons and the statistics.
 */
#include "world/worldmap/world_map_picture.h"

#include <algorithm>
#include <cstring>

#include "core/error_report.h"
#include "core/random_channels.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace world {

namespace {

// Site generation draws on the Quests channel, so painting a picture and making sites use separate
// channels.
constexpr uint32_t kChannel = core::kRandomWorld;
constexpr int32_t kNoiseFields = 8;
// These limits are levels on the 0 to 255 scale of levelOf, after the search offset has been
// added.
constexpr int32_t kSeaBelow = 60;
constexpr int32_t kShoreBelow = 70;
constexpr int32_t kMeadowBelow = 120;
constexpr int32_t kSearchStep = 5;

// v & (v - 1) clears the lowest set bit, so nothing remains of a power of two: 256 & 255 is 0, but
// 96 & 95 is 64.
bool isPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// drawRange uses this without a test, so buildWorldMap has to set it before the first noise field.
core::RandomChannels* gDraws = nullptr;  // the program's channels, fetched once a picture
float drawRange(float lo, float hi) { return gDraws->randomFloat(kChannel, lo, hi); }
int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(kChannel, lo, hi); }

// A (width + 1) x (height + 1) grid of floats, y counting rows.
struct Grid {
  // The extra row and column let a rectangle's far corners at x = w and y = h be stored, so
  // halving works on whole spans.
  int32_t w = 0, h = 0;
  std::vector<float> v;
  void reset(int32_t width, int32_t height) {
    w = width;
    h = height;
    v.assign(static_cast<size_t>(width + 1) * static_cast<size_t>(height + 1), 0.0f);
  }
  // Rows are w + 1 floats apart, unlike the picture's w. There is no range check.
  float& at(int32_t x, int32_t y) {
    return v[static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x)];
  }
};

// Fills the centre and the four edge midpoints from corners that must already hold values, then
// queues the quarters. The centre is the corners' mean plus a draw. An edge is its two ends' sum
// times 0.5 plus a draw: ends 0.4 and 0.2 with a draw of 0.1 give 0.6 x 0.6 = 0.36, against a mean
// of 0.3.
void subdivide(Grid& g, NoiseRectQueue& queue, const NoiseRect& r) {
  const int32_t xm = (r.x0 + r.x1) / 2;
  const int32_t ym = (r.y0 + r.y1) / 2;
  const float c00 = g.at(r.x0, r.y0), c10 = g.at(r.x1, r.y0), c01 = g.at(r.x0, r.y1), c11 = g.at(r.x1, r.y1);
  g.at(xm, ym) = (c00 + c10 + c01 + c11) * 0.25f + drawRange(r.low, r.high);
  g.at(xm, r.y0) = (drawRange(r.low, r.high) + 0.5f) * (c00 + c10);
  g.at(xm, r.y1) = (drawRange(r.low, r.high) + 0.5f) * (c01 + c11);
  g.at(r.x0, ym) = (drawRange(r.low, r.high) + 0.5f) * (c00 + c01);
  g.at(r.x1, ym) = (drawRange(r.low, r.high) + 0.5f) * (c10 + c11);
  // Halving the range at each level, from 1 to 0.5 to 0.25, makes large shapes come from the first
  // splits and fine detail from the later ones.
  const float low = r.low / 2.0f, high = r.high / 2.0f;
  const NoiseRect quarters[4] = {{r.x0, r.y0, xm, ym, low, high},
                                 {xm, r.y0, r.x1, ym, low, high},
                                 {r.x0, ym, xm, r.y1, low, high},
                                 {xm, ym, r.x1, r.y1, low, high}};
  // A side shorter than 2 has no whole point between its ends; this test is what brings the queue
  // to an end.
  for (const NoiseRect& q : quarters)
    if (q.x1 - q.x0 >= 2 && q.y1 - q.y0 >= 2) queue.push(q);
}

// One noise field into the grid (added to it when `add`).
void noiseField(Grid& g, Grid& scratch, NoiseRectQueue& queue, bool add) {
  // An added field is built in the scratch grid, since its midpoints must come from its own
  // corners and not from the sum so far.
  Grid& target = add ? scratch : g;
  if (add) scratch.reset(g.w, g.h);
  target.at(0, 0) = drawRange(-1.0f, 1.0f);
  target.at(g.w, 0) = drawRange(-1.0f, 1.0f);
  target.at(0, g.h) = drawRange(-1.0f, 1.0f);
  target.at(g.w, g.h) = drawRange(-1.0f, 1.0f);
  // Hands blocks left from an earlier run back for reuse, so repeated fields need little new
  // memory.
  queue.clear();
  subdivide(target, queue, {0, 0, g.w, g.h, -1.0f, 1.0f});
  NoiseRect r;
  while (queue.pop(&r)) subdivide(target, queue, r);
  if (add)
    for (size_t i = 0; i < g.v.size(); ++i) g.v[i] += scratch.v[i];
}

// Values above 1 squared; answers the range.
void squareAndRange(Grid& g, float* lo, float* hi) {
  *lo = *hi = g.v.empty() ? 0.0f : (g.v[0] > 1.0f ? g.v[0] * g.v[0] : g.v[0]);
  // Changes the grid in place: 1.5 becomes 2.25 while 0.8 and -2 stay, which stretches the peaks.
  // The range's starting value is squared by the same rule, so it matches the changed values.
  for (float& x : g.v) {
    if (x > 1.0f) x *= x;
    *lo = std::min(*lo, x);
    *hi = std::max(*hi, x);
  }
}

// trunc((value - lo) / (hi - lo) x 255); an even field is all level 0.
int32_t levelOf(float value, float lo, float hi) {
  // Also keeps the division below from having a zero divisor.
  if (hi <= lo) return 0;
  // With lo = -1 and hi = 3 a value of 1 gives 0.5 x 255 = 127.5, cut to 127.
  return static_cast<int32_t>((value - lo) / (hi - lo) * 255.0f);
}

// A view of the caller's buffer that owns nothing. get answers 0 outside the picture, while at
// does no check and needs coordinates inside it.
struct Picture {
  int32_t w, h;
  uint32_t* p;
  uint32_t get(int32_t x, int32_t y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0u : p[y * w + x]; }
  uint32_t& at(int32_t x, int32_t y) { return p[y * w + x]; }
  size_t count() const { return static_cast<size_t>(w) * static_cast<size_t>(h); }
};

float channel(uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; }
uint32_t store(float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); }
uint32_t pack(uint32_t alpha, float r, float g, float b) {
  return (alpha << 24) | (store(r) << 16) | (store(g) << 8) | store(b);
}

// Repaints the whole picture with shifted limits until land covers 50 to 70 percent and mountains
// at most 25 percent of all pixels, or the step limit is reached. The heights are squared and
// measured once, before the search.
void classifyLand(WorldMapWork& work, Picture& pic, Grid& height) {
  float lo = 0, hi = 0;
  squareAndRange(height, &lo, &hi);
  int32_t offset = 0, mountainLimit = 180;
  const double pixels = static_cast<double>(pic.count());
  for (int32_t step = 0;; ++step) {
    uint32_t land = 0, mountain = 0;
    for (int32_t y = 0; y < pic.h; ++y) {
      for (int32_t x = 0; x < pic.w; ++x) {
        // The offset acts like lowering the sea: a raw level of 55 is sea, but with an offset of
        // 10 it becomes 65 and turns to shore.
        const int32_t level = std::min(255, offset + levelOf(height.at(x, y), lo, hi));
        uint32_t c = kMapSea;
        if (level >= kSeaBelow) {
          ++land;
          if (level < kShoreBelow) c = kMapShore;
          else if (level < kMeadowBelow) c = kMapMeadow;
          else if (level >= mountainLimit) c = kMapMountain, ++mountain;
          else c = kMapHills;
        }
        pic.at(x, y) = c;
      }
    }
    work.stats.land = land;
    work.stats.mountain = mountain;
    work.stats.offset = offset;
    work.stats.mountainLimit = mountainLimit;
    // Stops before the limits are moved again, so the statistics describe the pass that is in the
    // picture. It also ends a search that would step back and forth across a band.
    if (step + 1 >= work.searchStepLimit) break;
    // The land share is settled first; the mountain limit moves only once land is within its band,
    // and moving it leaves the land count alone.
    if (land / pixels < 0.5) offset += kSearchStep;
    else if (land / pixels > 0.7) offset -= kSearchStep;
    else if (mountain / pixels > 0.25) mountainLimit += kSearchStep;
    else break;
  }
}

// Searches for a limit that puts forest on 5 to 15 percent of all pixels, sea included. The search
// only counts; painting waits for the final limit, because pixels painted too early would not be
// restored when the limit rises.
void placeForests(WorldMapWork& work, Picture& pic, Grid& field) {
  float lo = 0, hi = 0;
  squareAndRange(field, &lo, &hi);
  const double pixels = static_cast<double>(pic.count());
  auto wooded = [&](int32_t x, int32_t y, int32_t limit) {
    const uint32_t c = pic.get(x, y);
    return (c >> 24) != 0 && c != kMapMountain && levelOf(field.at(x, y), lo, hi) >= limit;
  };
  int32_t limit = 170;
  for (int32_t step = 0;; ++step) {
    uint32_t n = 0;
    for (int32_t y = 0; y < pic.h; ++y)
      for (int32_t x = 0; x < pic.w; ++x) n += wooded(x, y, limit) ? 1 : 0;
    if (step + 1 >= work.searchStepLimit) break;
    if (n / pixels < 0.05) limit -= kSearchStep;
    else if (n / pixels > 0.15) limit += kSearchStep;
    else break;
  }
  uint32_t forest = 0;
  for (int32_t y = 0; y < pic.h; ++y)
    for (int32_t x = 0; x < pic.w; ++x)
      if (wooded(x, y, limit)) pic.at(x, y) = kMapForest, ++forest;
  work.stats.forest = forest;
  work.stats.forestLimit = limit;
}

// Picks pixels by exact colour, so a class must still have its flat colour when its turn comes.
// The factor is the noise plus 1, held within the bounds: noise of -0.8 gives 0.2, raised to a
// lower bound of 0.5.
void shadeClass(Picture& pic, const Grid& noise, uint32_t colour, float lower, float upper) {
  for (int32_t y = 0; y < pic.h; ++y) {
    for (int32_t x = 0; x < pic.w; ++x) {
      uint32_t& c = pic.at(x, y);
      if (c != colour) continue;
      const float n = noise.v[static_cast<size_t>(y) * static_cast<size_t>(noise.w + 1) + static_cast<size_t>(x)];
      const float factor = std::clamp(n + 1.0f, lower, upper);
      float r = channel(c, 16) * factor, g = channel(c, 8) * factor, b = channel(c, 0) * factor;
      // When all three channels overflow, dividing by the largest keeps the hue: 1.2, 1.5, 1.1
      // become 0.8, 1, 0.73. With fewer over 1, pack clamps each by itself.
      if (r > 1.0f && g > 1.0f && b > 1.0f) {
        const float top = std::max({r, g, b});
        r /= top, g /= top, b /= top;
      }
      c = pack(c >> 24, r, g, b);
    }
  }
}

// lo and hi bound the number of icons wanted, and spacing is the reach within which no second icon
// of the same kind may lie, 0 for no such rule.
struct IconKind {
  const char16_t* texture;
  int32_t kind, lo, hi, spacing;
};
constexpr IconKind kIconKinds[] = {
    {u"map-village.tex", kVillageIcon, 50, 60, 0},     {u"map-temple.tex", kTempleIcon, 5, 15, 200},
    {u"map-fortress.tex", kFortressIcon, 20, 30, 200}, {u"map-ruin.tex", kRuinIcon, 10, 20, 100},
    {u"map-site.tex", kSiteIcon, 5, 20, 100},          {u"map-port.tex", kPortIcon, 18, 30, 100}};

// The far edges are exclusive, so clipping may set them to the full width or height.
struct Box {
  int32_t x0, y0, x1, y1;
};
Box clipped(const Picture& pic, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {std::max(x0, 0), std::max(y0, 0), std::min(x1, pic.w), std::min(y1, pic.h)};
}

bool allLand(const Picture& pic, const Box& b) {
  for (int32_t y = b.y0; y < b.y1; ++y)
    for (int32_t x = b.x0; x < b.x1; ++x)
      if ((pic.get(x, y) >> 24) == 0) return false;
  return true;
}

// Expects a clipped box: get answers 0 outside the picture, which would count as sea along the
// border.
bool anySea(const Picture& pic, const Box& b) {
  for (int32_t y = b.y0; y < b.y1; ++y)
    for (int32_t x = b.x0; x < b.x1; ++x)
      if (pic.get(x, y) == 0) return true;
  return false;
}

bool hitsIcon(const std::vector<MapIcon>& icons, const Box& b, int32_t onlyKind) {
  for (const MapIcon& icon : icons)
    if ((onlyKind < 0 || icon.kind == onlyKind) && boxesIntersect(b.x0, b.y0, b.x1, b.y1, icon)) return true;
  return false;
}

// Draws random points until the wanted number is placed or the tries run out, so fewer icons than
// wanted may result. Icons of earlier kinds are in the same list and block later ones.
void placeIcons(WorldMapWork& work, Picture& pic, const IconKind& kind, const MapTexels& texels) {
  const int32_t wanted = drawInt(kind.lo, kind.hi);
  int32_t placed = 0;
  for (int32_t tries = 0; placed < wanted && tries < work.iconTries; ++tries) {
    const int32_t x = drawInt(0, pic.w - 1);
    const int32_t y = drawInt(0, pic.h - 1);
    if ((pic.get(x, y) >> 24) == 0) continue;
    const Box iconBox = clipped(pic, x - 4, y - 4, x + 4, y + 4);
    const Box around = clipped(pic, x - 8, y - 8, x + 8, y + 8);
    // A port needs sea somewhere in the 16 x 16 surroundings, though its centre is on land; the
    // other kinds need land under their whole 8 x 8 box.
    if (kind.kind == kPortIcon ? !anySea(pic, around) : !allLand(pic, iconBox)) continue;
    if (hitsIcon(work.icons, around, -1)) continue;
    // The reach is a square and not a circle: with a spacing of 100 it runs 100 pixels from the
    // centre to each side.
    if (kind.spacing > 0 &&
        hitsIcon(work.icons, clipped(pic, x - kind.spacing, y - kind.spacing, x + kind.spacing, y + kind.spacing),
                 kind.kind))
      continue;
    work.icons.push_back({kind.kind, iconBox.x0, iconBox.y0, iconBox.x1, iconBox.y1, (iconBox.x0 + iconBox.x1) / 2,
                          (iconBox.y0 + iconBox.y1) / 2});
    for (int32_t py = iconBox.y0; py < iconBox.y1; ++py) {
      for (int32_t px = iconBox.x0; px < iconBox.x1; ++px) {
        // Measured from the unclipped corner, so an icon at the border is cut and not shifted:
        // with x = 2 the first column painted, 0, shows texel column 2.
        const int32_t tx = px - (x - 4), ty = py - (y - 4);
        // A texture smaller than 8 x 8 leaves the remaining pixels as they were. A texel replaces
        // the pixel whole, alpha included.
        if (static_cast<uint32_t>(tx) < texels.width && static_cast<uint32_t>(ty) < texels.height)
          pic.at(px, py) = texels.texels[static_cast<size_t>(ty) * texels.width + static_cast<size_t>(tx)];
      }
    }
    ++placed;
  }
  work.stats.icons[kind.kind] = static_cast<uint32_t>(placed);
}

// Empties the output first, so texels of the previous texture can't pass for this one's. The size
// test protects the callers, which index by width and take remainders by both sides.
bool readTexels(WorldMapWork& work, const char16_t* name, MapTexels& out) {
  out = MapTexels{};
  const bool ok = work.readTexture ? work.readTexture(name, out) : readRendererTexture(name, out);
  return ok && out.width > 0 && out.height > 0 && out.texels.size() >= size_t{out.width} * out.height;
}

// Channel products of fractions of 255, worked in whole numbers so that a
// factor of 255 gives the channel back exactly.
uint32_t scaled(uint32_t c, uint32_t w, int shift) {
  // 200 scaled by 128 gives 25600 / 255, cut to 100.
  return (((c >> shift) & 0xFF) * ((w >> shift) & 0xFF) / 255u) << shift;
}
uint32_t blended(uint32_t c, uint32_t b, uint32_t alpha, int shift) {
  const uint64_t product = uint64_t{(c >> shift) & 0xFF} * ((b >> shift) & 0xFF) * alpha * (255u - alpha);
  return static_cast<uint32_t>(product / (255ull * 255ull * 255ull)) << shift;
}

// Multiplies the tiled texture into pixels with a nonzero alpha. Pixels without alpha are skipped,
// so water is still 0 for the outline and background steps.
void wash(Picture& pic, const MapTexels& t) {
  for (int32_t y = 0; y < pic.h; ++y) {
    for (int32_t x = 0; x < pic.w; ++x) {
      uint32_t& c = pic.at(x, y);
      if ((c >> 24) == 0) continue;
      const uint32_t w = t.texels[(static_cast<uint32_t>(y) % t.height) * t.width + static_cast<uint32_t>(x) % t.width];
      c = (c & 0xFF000000u) | scaled(c, w, 16) | scaled(c, w, 8) | scaled(c, w, 0);
    }
  }
}

// Turns the 0 pixels beside coloured ones into outline, working in place. Pixels whose colour bits
// are all 0 start no outline; with an outline colour that had such bits set, freshly painted
// pixels would spread it further along the scan.
void outline(Picture& pic) {
  static constexpr int32_t kSteps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  for (int32_t y = 0; y < pic.h; ++y) {
    for (int32_t x = 0; x < pic.w; ++x) {
      if ((pic.at(x, y) & 0x00FFFFFFu) == 0) continue;
      for (const auto& s : kSteps) {
        const int32_t nx = x + s[0], ny = y + s[1];
        if (nx < 0 || ny < 0 || nx >= pic.w || ny >= pic.h) continue;
        if (pic.at(nx, ny) == 0) pic.at(nx, ny) = kMapOutline;
      }
    }
  }
}

// Has to come last, since it fills the 0 pixels by which earlier steps know water. Texture alpha
// decides the rest: 0 gives the outline colour, 255 leaves a painted pixel alone, and values
// between mix the two.
void background(Picture& pic, const MapTexels& t) {
  for (int32_t y = 0; y < pic.h; ++y) {
    for (int32_t x = 0; x < pic.w; ++x) {
      uint32_t& c = pic.at(x, y);
      const uint32_t b = t.texels[(static_cast<uint32_t>(y) % t.height) * t.width + static_cast<uint32_t>(x) % t.width];
      const uint32_t alpha = b >> 24;
      if (alpha == 0) {
        c = kMapOutline;
      } else if (c == 0) {
        c = b | 0xFF000000u;
      } else if (alpha < 255) {
        c = 0xFF000000u | blended(c, b, alpha, 16) | blended(c, b, alpha, 8) | blended(c, b, alpha, 0);
      }
    }
  }
}

}  // namespace

// owned_ keeps every block alive, while the other lists hold plain pointers. Each block is its own
// allocation, so those pointers stay good when owned_ grows.
NoiseRect* NoiseRectQueue::takeBlock() {
  if (!spare_.empty()) {
    NoiseRect* block = spare_.back();
    spare_.pop_back();
    return block;
  }
  owned_.push_back(std::make_unique<NoiseRect[]>(kNoiseRectBlock));
  return owned_.back().get();
}

// Returns the blocks to the spare list without freeing them.
void NoiseRectQueue::clear() {
  for (NoiseRect* block : active_) spare_.push_back(block);
  active_.clear();
  headSlot_ = tailSlot_ = 0;
}

// Empties the work for a new picture but keeps its memory; freeWorldMapData gives the memory back
// and leaves the statistics in place.
void initWorldMapData(WorldMapWork& work) {
  work.queue.clear();
  work.icons.clear();
  work.stats = WorldMapStats{};
}

void freeWorldMapData(WorldMapWork& work) {
  work.queue = NoiseRectQueue();
  work.icons = std::vector<MapIcon>();
}

bool readRendererTexture(const char16_t* name, MapTexels& out) {
  render::TextureHandle handle = render::acquireTexture(name);
  render::TextureRecord* record = render::gTextureManager().textureAt(handle);
  bool ok = false;
  if (record && render::gRenderer) {
    // Comes before the record's device texture is read, since loading is what may supply it.
    render::ensureTextureLoaded(record);
    const render::DeviceTextureId id = record->imageTexture;
    uint32_t w = 0, h = 0;
    render::gRenderer->deviceTextureSize(id, &w, &h);
    if (id >= 0 && w > 0 && h > 0 && !record->loadFailed) {
      if (const auto* bits = static_cast<const uint32_t*>(render::gRenderer->lockDeviceTexture(id, w, h))) {
        out.width = w;
        out.height = h;
        // Copies the texels while the texture is locked, so the result stays valid after the
        // unlock and after the handle is released.
        out.texels.assign(bits, bits + size_t{w} * h);
        render::gRenderer->unlockDeviceTexture(id);
        ok = true;
      }
    }
  }
  // Reached on success and failure alike, so each acquire is matched by one release.
  render::releaseTexture(&handle);
  if (!ok) core::showErrorBox(u"Loading texture %s failed", name);
  return ok;
}

void buildWorldMap(WorldMapWork& work, int32_t width, int32_t height, uint32_t* pixels) {
  if (!pixels || width <= 0 || height <= 0) return;
  Picture pic{width, height, pixels};
  // Sets the whole picture to 0, the value later steps take as water.
  std::memset(pixels, 0, pic.count() * sizeof(uint32_t));
  work.stats = WorldMapStats{};
  work.stats.pixels = static_cast<uint32_t>(pic.count());
  work.icons.clear();
  if (!isPowerOfTwo(width) && !isPowerOfTwo(height)) return;
  gDraws = &core::gRandomChannels();

  Grid field, scratch;
  field.reset(width, height);
  noiseField(field, scratch, work.queue, false);
  // The first field is written over the grid and the other seven are added, so heights are the sum
  // of eight.
  for (int32_t i = 1; i < kNoiseFields; ++i) noiseField(field, scratch, work.queue, true);
  classifyLand(work, pic, field);

  // Overwrites the heights, which are no longer needed once the land classes are in the picture.
  noiseField(field, scratch, work.queue, false);
  placeForests(work, pic, field);

  struct Shade {
    uint32_t colour;
    float lower, upper;
  };
  // Mountains may brighten up to twofold, the other classes by half at most.
  static constexpr Shade kShades[] = {{kMapForest, 0.5f, 1.5f},
                                      {kMapShore, 0.5f, 1.5f},
                                      {kMapMeadow, 0.5f, 1.5f},
                                      {kMapHills, 0.5f, 1.5f},
                                      {kMapMountain, 0.5f, 2.0f}};
  for (const Shade& s : kShades) {
    // A fresh field for each class keeps the shading of neighbouring classes from following one
    // pattern.
    noiseField(field, scratch, work.queue, false);
    shadeClass(pic, field, s.colour, s.lower, s.upper);
  }

  // Counts reserved capacity and not just the floats in use, taken after the last noise field.
  work.stats.scratchBytes = (field.v.capacity() + scratch.v.capacity()) * sizeof(float) +
                            work.queue.blockCount() * kNoiseRectBlock * sizeof(NoiseRect);
  MapTexels texels;
  // A kind whose texture can't be read is skipped along with its random draws, so the kinds after
  // it land elsewhere than they otherwise would.
  for (const IconKind& kind : kIconKinds)
    if (readTexels(work, kind.texture, texels)) placeIcons(work, pic, kind, texels);
  // Follows the icons, so they are tinted along with the land; the outline comes afterwards and
  // keeps its plain colour through this step.
  if (readTexels(work, u"mapwash.tex", texels)) wash(pic, texels);
  outline(pic);
  if (readTexels(work, u"mapbackground.tex", texels)) background(pic, texels);
}

}  // namespace world
