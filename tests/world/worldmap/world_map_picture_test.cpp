// The world-map picture: what sizes it draws at, the land and mountain
// shares the searches reach, where icons may stand and how they keep apart,
// the finishing passes over a known picture, and the rectangle queue.
#include "world/worldmap/world_map_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/random_channels.h"
#include "platform/system/utf8.h"
#include "tests/support/headless_world.h"

namespace {

using world::MapIcon;
using world::MapTexels;

// Draws whole pictures into a buffer from a fixed seed and from textures served out of memory,
// then checks pixels, icon boxes and counts. The tests fill a FakeTextures, and build() reseeds
// the channel, resets the work record, hooks in the reader and runs buildWorldMap(). The same seed
// and size give the same picture, which lets the wash test compare two builds pixel by pixel. The
// queue test at the end needs no picture.
constexpr uint32_t kBlack = 0xFF000000u;

// Textures by name; a name not listed is missing.
struct FakeTextures {
  std::map<std::u16string, MapTexels> byName;
  void solid(const char16_t* name, uint32_t w, uint32_t h, uint32_t colour) {
    byName[name] = MapTexels{w, h, std::vector<uint32_t>(size_t{w} * h, colour)};
  }
  world::MapTextureReader reader() {
    // The reader holds a pointer to this object, and the picture's work record keeps the reader,
    // so the textures must outlive the build. A missing name returns false and leaves out
    // untouched.
    return [this](const char16_t* name, MapTexels& out) {
      auto it = byName.find(name);
      if (it == byName.end()) return false;
      out = it->second;
      return true;
    };
  }
  // Six different colours, so that one pixel tells which icon covers it. None is 0 or kBlack, so
  // icon pixels are never taken for sea or outline.
  void icons() {
    solid(u"map-village.tex", 8, 8, 0xFF102030u);
    solid(u"map-temple.tex", 8, 8, 0xFF203040u);
    solid(u"map-fortress.tex", 8, 8, 0xFF304050u);
    solid(u"map-ruin.tex", 8, 8, 0xFF405060u);
    solid(u"map-site.tex", 8, 8, 0xFF506070u);
    solid(u"map-port.tex", 8, 8, 0xFF607080u);
  }
};

// The size comes first, so that a test can write Picture p{w, h, {}, {}} and leave the buffer to
// build().
struct Picture {
  int32_t w, h;
  std::vector<uint32_t> pixels;
  world::WorldMapWork work;
  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * w + x]; }
};

void build(Picture& p, FakeTextures& t, uint32_t seed) {
  core::gRandomChannels().clearRandomChannel(core::kRandomWorld);
  core::gRandomChannels().initRandomChannel(core::kRandomWorld, seed, 0, 0);
  // The filler is not 0, so a 0 found later was written by the builder, even for a size it does
  // not draw.
  p.pixels.assign(size_t(p.w) * p.h, 0x12345678u);
  world::initWorldMapData(p.work);
  // Set after the init, so nothing the init does to the record can undo it, and before the build
  // that reads through it.
  p.work.readTexture = t.reader();
  world::buildWorldMap(p.work, p.w, p.h, p.pixels.data());
}

using WorldMapPictureTest = testing_support::HeadlessTest;

TEST_F(WorldMapPictureTest, OnlyAPowerOfTwoSideIsDrawn) {
  FakeTextures t;
  struct Case {
    int32_t w, h;
    bool drawn;
  };
  // One side is enough: 64x48 is drawn for its width and 96x32 for its height, while 96x48 and
  // 100x60 have no power of two.
  for (const Case& c : {Case{96, 48, false}, Case{100, 60, false}, Case{64, 48, true}, Case{96, 32, true}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Picture p{c.w, c.h, {}, {}};
    build(p, t, 3);
    size_t nonZero = 0;
    for (uint32_t px : p.pixels) nonZero += px != 0;
    if (c.drawn) EXPECT_GT(nonZero, 0u);
    else EXPECT_EQ(nonZero, 0u) << "cleared and left so";
  }
}

TEST_F(WorldMapPictureTest, LandMountainsAndIconsKeepTheirRules) {
  FakeTextures t;
  t.icons();
  for (uint32_t seed : {1u, 2u, 5u, 8u}) {
    SCOPED_TRACE(seed);
    Picture p{256, 256, {}, {}};
    build(p, t, seed);
    const double pixels = 256.0 * 256.0;
    // Without wash and background the picture shows the classes: sea and
    // its outline are 0 and black, everything else is land or an icon.
    size_t land = 0;
    for (uint32_t px : p.pixels) land += px != 0 && px != kBlack;
    // Half of the 65536 pixels is 32768, and the slack of 0.02 allows about 1310 of them to be
    // lost. The builder's own count below gets no slack.
    EXPECT_GE(land / pixels, 0.5 - 0.02) << "outline and icon borders aside";
    EXPECT_LE(land / pixels, 0.7);
    EXPECT_GE(p.work.stats.land / pixels, 0.5);
    EXPECT_LE(p.work.stats.land / pixels, 0.7);
    EXPECT_LE(p.work.stats.mountain / pixels, 0.25);

    const auto& icons = p.work.icons;
    // Without this the loop over the icons could pass by checking nothing.
    ASSERT_FALSE(icons.empty());
    for (size_t i = 0; i < icons.size(); ++i) {
      const MapIcon& a = icons[i];
      // x1 and y1 lie one past the box, so x1 may equal 256 and the last column is x1 - 1.
      EXPECT_GE(a.x0, 0);
      EXPECT_LE(a.x1, 256);
      EXPECT_LE(a.x1 - a.x0, 8);
      for (size_t j = i + 1; j < icons.size(); ++j)
        EXPECT_FALSE(world::boxesIntersect(a.x0, a.y0, a.x1, a.y1, icons[j])) << i << " and " << j;
      // The texels are copied over the box.
      const uint32_t colour = t.byName
                                  .at(a.kind == world::kVillageIcon    ? u"map-village.tex"
                                      : a.kind == world::kTempleIcon   ? u"map-temple.tex"
                                      : a.kind == world::kFortressIcon ? u"map-fortress.tex"
                                      : a.kind == world::kRuinIcon     ? u"map-ruin.tex"
                                      : a.kind == world::kSiteIcon     ? u"map-site.tex"
                                                                       : u"map-port.tex")
                                  .texels[0];
      // The textures are of one colour, so two opposite corners show that the copy reaches across
      // the box and that no later icon covers them.
      EXPECT_EQ(p.at(a.x0, a.y0), colour);
      EXPECT_EQ(p.at(a.x1 - 1, a.y1 - 1), colour);
      if (a.kind != world::kPortIcon) continue;
      bool sea = false;
      // The window is cut at the picture's edge: a centre at row 3 looks at rows 0 to 10.
      for (int32_t y = std::max(0, a.centreY - 8); y < std::min(256, a.centreY + 8); ++y)
        for (int32_t x = std::max(0, a.centreX - 8); x < std::min(256, a.centreX + 8); ++x)
          sea = sea || p.at(x, y) == 0 || p.at(x, y) == kBlack;
      EXPECT_TRUE(sea) << "a port stands within 8 pixels of the sea";
    }
    // Spacing 200 leaves room for at most four temples or fortresses on a
    // 256-pixel picture: the counts (5 and 20 at least) fall short after their tries.
    size_t temples = 0;
    for (const MapIcon& a : icons) temples += a.kind == world::kTempleIcon;
    EXPECT_LE(temples, 4u);
    // The count kept by the builder must agree with the icons it lists.
    EXPECT_EQ(temples, p.work.stats.icons[world::kTempleIcon]);
    EXPECT_LE(p.work.stats.icons[world::kFortressIcon], 4u);
    EXPECT_GE(p.work.stats.icons[world::kVillageIcon], 1u);
  }
}

TEST_F(WorldMapPictureTest, AMissingIconTextureSkipsItsKind) {
  FakeTextures t;
  t.icons();
  // The reader now fails for this one name and still serves the other five.
  t.byName.erase(u"map-village.tex");
  Picture p{128, 128, {}, {}};
  build(p, t, 2);
  EXPECT_EQ(p.work.stats.icons[world::kVillageIcon], 0u);
  for (const MapIcon& a : p.work.icons) EXPECT_NE(a.kind, world::kVillageIcon);
}

TEST_F(WorldMapPictureTest, TheWashAndTheBackgroundOverTheSamePicture) {
  FakeTextures plain;
  Picture before{128, 128, {}, {}};
  // No textures at all, so there are no icons, and a pixel is 0 for sea, black for outline or a
  // land colour.
  build(before, plain, 9);

  struct Case {
    const char* name;
    uint32_t wash, background;
    // The result is worked out from the untreated pixel alone, so these lambdas capture nothing
    // and fit a plain function pointer.
    uint32_t (*expected)(uint32_t before);
  };
  const Case cases[] = {
      {"a white wash and an opaque background: the sea takes the background, land stays", 0xFFFFFFFFu, 0xFF336699u,
       [](uint32_t b) { return b == 0 ? 0xFF336699u : b; }},
      {"a clear background blacks out everything", 0xFFFFFFFFu, 0x00FFFFFFu, [](uint32_t) { return kBlack; }},
      {"a half wash halves land, the outline stays black", 0xFF808080u, 0xFFFFFFFFu,
       [](uint32_t b) {
         if (b == 0) return 0xFFFFFFFFu;
         // 0x80 is 128, and the integer division cuts: 200 becomes 25600 / 255 = 100, and 255
         // becomes 128.
         auto half = [b](int s) { return ((b >> s) & 0xFF) * 128 / 255; };
         return (b & 0xFF000000u) | half(16) << 16 | half(8) << 8 | half(0);
       }},
      {"a half-clear background: pixel x background x a x (1 - a)", 0xFFFFFFFFu, 0x80FFFFFFu,
       [](uint32_t b) {
         // The sea takes the background's colour at full alpha, though the texture's alpha is
         // 0x80.
         if (b == 0) return 0xFFFFFFFFu;
         // a = 128 / 255: a x (1 - a) is just under a quarter.
         auto quarter = [b](int s) {
           // The cast cuts as well: 200 gives 49.999 and so 49.
           return static_cast<uint32_t>(((b >> s) & 0xFF) * (128.0 / 255.0) * (127.0 / 255.0) + 1e-9);
         };
         return 0xFF000000u | quarter(16) << 16 | quarter(8) << 8 | quarter(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTextures t;
    // The wash has neither the picture's size nor its shape. Being of one colour, it gives the
    // same value wherever it is sampled.
    t.solid(u"mapwash.tex", 3, 5, c.wash);
    t.solid(u"mapbackground.tex", 128, 128, c.background);
    Picture after{128, 128, {}, {}};
    build(after, t, 9);
    size_t wrong = 0;
    for (size_t i = 0; i < after.pixels.size(); ++i) {
      // wrong goes up only on a mismatch, and only the first one is printed; the total is checked
      // after the loop.
      if (after.pixels[i] != c.expected(before.pixels[i]) && wrong++ == 0)
        ADD_FAILURE() << std::hex << "pixel " << i << " was " << before.pixels[i] << " became " << after.pixels[i];
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(NoiseRectQueue, FirstInFirstOutOverBlocksThatAreReused) {
  world::NoiseRectQueue q;
  for (int32_t i = 0; i < 1200; ++i) q.push({i, 0, 0, 0, 0.0f, 0.0f});
  // 1200 records in three equal blocks means that a block holds between 400 and 599.
  EXPECT_EQ(q.blockCount(), 3u);
  world::NoiseRect r{};
  for (int32_t i = 0; i < 700; ++i) {
    ASSERT_TRUE(q.pop(&r));
    ASSERT_EQ(r.x0, i);
  }
  // 500 records are still queued, so 700 more bring the number back to 1200 and no fourth block is
  // needed.
  for (int32_t i = 1200; i < 1900; ++i) q.push({i, 0, 0, 0, 0.0f, 0.0f});
  EXPECT_EQ(q.blockCount(), 3u) << "freed records are taken first";
  // The order must hold across record 1200, where reused records follow older ones.
  for (int32_t i = 700; i < 1900; ++i) {
    ASSERT_TRUE(q.pop(&r));
    ASSERT_EQ(r.x0, i);
  }
  EXPECT_FALSE(q.pop(&r));
  EXPECT_TRUE(q.empty());
}

}  // namespace
