// Particle systems: the pool's blocks and free list, the .prt keys and
// clamps, emission on the game clock and the Graphics channel, the particle
// motion, and the system as an effect instance that draws its particles.
#include "render/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/random_channels.h"
#include "render/client_pass_flags.h"
#include "render/particle_pool.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;

namespace {

// The free list works as a stack: an empty pool adds a block of 1,000 records and hands them out
// from the end, and whatever comes back last goes out first.
TEST(ParticlePoolBlocks, RecordsComeFromBlocksOfAThousandLastFirst) {
  ParticlePool pool;
  Particle* first = pool.takeParticle();
  ASSERT_EQ(pool.blockCount(), 1u);
  EXPECT_EQ(first, &pool.blocks.items[0]->records[999]) << "the block's last record comes out first";
  EXPECT_EQ(pool.blocks.items[0]->count, 1000u);
  EXPECT_EQ(pool.freeCount(), 999u);
  EXPECT_EQ(pool.takeParticle(), &pool.blocks.items[0]->records[998]);

  // The second particle, taken just above, is not kept here. With it and the first, the 998 turns
  // of the loop make exactly 1,000 in use, which the first block still covers.
  std::vector<Particle*> taken = {first};
  for (int i = 2; i < 1000; ++i) taken.push_back(pool.takeParticle());
  EXPECT_EQ(pool.blockCount(), 1u);
  Particle* thousandFirst = pool.takeParticle();
  EXPECT_EQ(pool.blockCount(), 2u) << "the 1,001st particle in use takes a second block";
  EXPECT_EQ(thousandFirst, &pool.blocks.items[1]->records[999]);

  // Given back, a particle is the next one out; its variable is cleared.
  Particle* p = taken[5];
  // The call takes the variable by reference and nulls it; taken[5] still holds the old address to
  // compare with.
  pool.returnParticle(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(pool.takeParticle(), taken[5]);
  core::PtrArray<Particle> list{16};
  core::appendToPtrArray(list, taken[1]);
  core::appendToPtrArray(list, taken[2]);
  // The list gives up its own storage too, not just its entries, so items is null afterwards.
  pool.returnParticles(list);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
  EXPECT_EQ(pool.takeParticle(), taken[2]) << "returned in list order, so the list's last comes out first";
  // This drops the blocks even while particles are out, so the pointers in taken must not be used
  // from here on.
  pool.clearParticlePool();
  EXPECT_EQ(pool.blockCount(), 0u);
  EXPECT_EQ(pool.freeCount(), 0u);
}

// Gives each test its own clock, texture manager and random seed. These are reached through
// globals, so whatever SetUp installs TearDown has to take back, or the next test would work with
// pointers into a dead fixture.
struct ParticleSystems : render_test::DrawingFixture {
  float gameTime = 0.0f;
  TextureManager textures;
  RendererBase* savedRenderer = nullptr;

  void SetUp() override {
    DrawingFixture::SetUp();
    std::filesystem::create_directories(game + "/particles");
    std::filesystem::create_directories(game + "/materials");
    // The clock is passed by address, so a test moves game time simply by writing gameTime.
    setClientPassFlags({nullptr, nullptr, &gameTime});
    installTextureManager(&textures);
    savedRenderer = gRenderer;
    gRenderer = renderer.get();
    // The fixed seed makes the draws repeatable, so a test can replay them and compute the
    // expected particle.
    core::gRandomChannels().initRandomChannel(core::kRandomGraphics, 12345, 0, 0);
    system.boxes.clear();
  }
  void TearDown() override {
    gRenderer = savedRenderer;
    // Textures go before the base fixture is torn down, while the device it set up still exists.
    textures.destroyAllTextures();
    installTextureManager(nullptr);
    setClientPassFlags({});
    DrawingFixture::TearDown();
  }
  void writePrt(const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends as written. The stream is a temporary that closes at the end
    // of the statement, so the file is complete before anything reads it.
    std::ofstream(game + "/particles/" + name, std::ios::binary) << text;
  }
  // A system read from a file written for the test.
  std::unique_ptr<ParticleSystem> systemOf(const std::string& text) {
    // Every system uses the same file name, so a second call overwrites the first file. Systems
    // made earlier keep the settings they have already read.
    writePrt("test.prt", text);
    auto s = std::make_unique<ParticleSystem>();
    s->initVisual(u"test.prt", 0, 0);
    return s;
  }
  // Frames of dt seconds on the game clock; the particle count after each.
  std::vector<uint32_t> run(ParticleSystem& s, int frames, float dt) {
    std::vector<uint32_t> counts;
    for (int i = 0; i < frames; ++i) {
      // The clock moves before the update, since the system takes its elapsed time from the
      // difference to its last update.
      gameTime += dt;
      updateParticleSystem(s);
      counts.push_back(s.particles.count);
    }
    return counts;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : system.boxes) out.push_back(platform::utf16ToUtf8(b.text));
    return out;
  }
};

// Values out of range are put right without a message, and the comment line is skipped just as
// quietly. A bad alpha is reset to 0 rather than cut to the nearest limit: 1.5 gives 0, not 1.
TEST_F(ParticleSystems, EveryKeyIsReadWithItsClamps) {
  gameTime = 4.5f;
  const auto s = systemOf(
      "// every key\n"
      "colorStart=0.5,0.25,1\ncolorVariance=0.1,0.2,0.3\ncolorEnd=1,0,0\n"
      "alphaStart=1.5\nalphaVariance=0.5\nalphaEnd=-0.5\n"
      "sizeStart=0.3\nsizeVariance=-2\nsizeEnd=-1\n"
      "speed=4\nspeedVariance=1\ntheta=30\nlife=2\nlifeVariance=0.5\n"
      "gravityStart=1\ngravityVariance=0.25\ngravityEnd=-1\n"
      "particlesPerSecond=0.5\nisMoving=2\nISATTRACTIVE=1\nisColliding=0\n"
      "area=1e-9\nemissionHeight=2\n");
  const ParticleSettings& p = s->settings;
  EXPECT_EQ(p.colorStart[1], 0.25f);
  EXPECT_EQ(p.colorStart[3], 1.0f);
  EXPECT_EQ(p.colorVariance[2], 0.3f);
  EXPECT_EQ(p.colorEnd[0], 1.0f);
  EXPECT_EQ(p.alphaStart, 0.0f) << "1.5 is outside the alpha range";
  EXPECT_EQ(p.alphaVariance, 0.5f);
  EXPECT_EQ(p.alphaEnd, 0.0f);
  EXPECT_EQ(p.sizeStart, 0.3f);
  EXPECT_EQ(p.sizeVariance, 0.0f);
  EXPECT_EQ(p.sizeEnd, 0.0f);
  EXPECT_EQ(p.speed, 4.0f);
  // The angle stays in degrees here and is turned into radians only at emission.
  EXPECT_EQ(p.theta, 30.0f);
  EXPECT_EQ(p.lifeVariance, 0.5f);
  EXPECT_EQ(p.gravityEnd, -1.0f);
  EXPECT_EQ(p.particlesPerSecond, 1.0f) << "below 1 gives 1";
  EXPECT_EQ(p.particlesPerSecondCopy, 1.0f);
  // Flags are reduced to 0 or 1, so the 2 in the file reads as 1.
  EXPECT_EQ(p.isMoving, 1);
  EXPECT_EQ(p.isAttractive, 1) << "keys ignore case";
  EXPECT_EQ(p.isColliding, 0);
  // An area as small as 1e-9 counts as none.
  EXPECT_EQ(s->area, 0.0f);
  EXPECT_EQ(s->emissionHeight, 2.0f);
  EXPECT_EQ(s->lastUpdateTime, 4.5f) << "the clock starts at the game time of reading";
  ASSERT_EQ(s->boxes.count, 1u);
  // The box reaches 0.25 to each side whatever the particle size: sizeStart is 0.3 here and 0.5 in
  // the last test, with the same result.
  EXPECT_EQ(s->boxes.items[0].min[1], -0.25f);
  EXPECT_EQ(s->boxes.items[0].max[2], 0.25f);
  EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
}

// A line without "=" is reported whole as malformed. Keys are not trimmed, so "speed = 3" looks up
// "speed " with its trailing blank, finds nothing and leaves speed at 0.
TEST_F(ParticleSystems, BadLinesAreReportedAndReadingGoesOn) {
  const auto s = systemOf("speed 3\nspeed = 3\nnoSuchKey=1\nlife=2\n");
  EXPECT_EQ(boxTexts(),
            (std::vector<std::string>{"Error - malformed config entry <speed 3> in <test.prt>",
                                      "Invalid line <speed > in test.prt", "Invalid line <noSuchKey> in test.prt"}));
  EXPECT_EQ(s->settings.life, 2.0f);
  EXPECT_EQ(s->settings.speed, 0.0f);
}

TEST_F(ParticleSystems, ARateAboveTenThousandIsReportedAndCutAndNotANumberCountsAsBelowOne) {
  struct Case {
    const char* text;
    float rate;
    std::vector<std::string> reports;
  };
  // Exactly 10000 passes without a report. Every ordered comparison with NaN is false, so the
  // lower clamp must be written so that NaN falls into it; a plain "below 1" test would let it
  // through.
  const Case cases[] = {
      {"particlesPerSecond=1e30\n", 10000.0f, {"Error - particlesPerSecond <1e30> above 10000 in <test.prt>"}},
      {"particlesPerSecond=10000\n", 10000.0f, {}},
      {"particlesPerSecond=nan\n", 1.0f, {}},
  };
  for (const Case& c : cases) {
    // Boxes pile up over the cases, so each one starts from an empty list.
    system.boxes.clear();
    const auto s = systemOf(c.text);
    EXPECT_EQ(s->settings.particlesPerSecond, c.rate) << c.text;
    EXPECT_EQ(s->settings.particlesPerSecondCopy, c.rate) << c.text;
    EXPECT_EQ(boxTexts(), c.reports) << c.text;
  }
  // The long life keeps particles from dying, so the count equals the number emitted.
  const auto s = systemOf("particlesPerSecond=1e30\nlife=100\n");
  EXPECT_EQ(run(*s, 1, 5.0f).back(), 2000u) << "a long frame at the cut rate emits 0.2 s worth";
}

// initVisual answers true even when the file is missing; only readParticleFile tells the failure.
// The system then has no extent box, and ten frames of 0.1 s emit nothing.
TEST_F(ParticleSystems, AMissingFileLeavesASystemThatEmitsNothing) {
  ParticleSystem s;
  EXPECT_TRUE(s.initVisual(u"nothere.prt", 0, 0));
  EXPECT_FALSE(readParticleFile(s));
  EXPECT_EQ(s.boxes.count, 0u);
  EXPECT_EQ(run(s, 10, 0.1f).back(), 0u);
}

TEST_F(ParticleSystems, EmissionCarriesItsRemainderAndALongPauseCountsAsAFifthOfASecond) {
  const auto s = systemOf("particlesPerSecond=10\nlife=100\n");
  // 0.016 s frames at 10 a second: 0.96 after six frames, 1.12 after seven.
  EXPECT_EQ(run(*s, 7, 0.016f), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1}));
  EXPECT_NEAR(s->emissionRemainder, 0.12f, 1e-4);

  // A new system starts its clock at the current game time, so the frames run for the first one do
  // not count here.
  const auto t = systemOf("particlesPerSecond=100\nlife=100\n");
  EXPECT_EQ(run(*t, 1, 5.0f).back(), 20u) << "five seconds of pause emit 0.2 s worth";
  gameTime -= 3.0f;  // a clock that went back emits nothing
  // With dt at 0 the clock stays three seconds behind the last update. The negative time must
  // neither emit nor remove particles.
  EXPECT_EQ(run(*t, 1, 0.0f).back(), 20u);
}

// Emits one particle, then restarts the channel and draws the same numbers again to compute each
// field by hand. Adding, dropping or reordering a draw in the emission shifts all later values and
// fails the test.
TEST_F(ParticleSystems, EachEmissionDrawsTheGraphicsChannelInItsOrder) {
  auto s = systemOf(
      "colorStart=0.1,0.2,0.3\ncolorVariance=0.5,0.5,0.5\nalphaStart=0.2\nalphaVariance=0.5\n"
      "sizeStart=1\nsizeVariance=1\nlife=1\nlifeVariance=1\ngravityStart=1\ngravityVariance=1\n"
      "area=2\nemissionHeight=4\nspeed=3\nspeedVariance=1\ntheta=40\nparticlesPerSecond=10\n");
  // Only the current emitter is set, so the previous one stays at 0 and the two can be told apart
  // in the checks.
  s->emitter[0] = 5.0f;  // the first particles start at the previous emitter position, 0
  auto& channels = core::gRandomChannels();
  channels.restartRandomChannel(core::kRandomGraphics);
  // Ten a second for 0.1 s gives the single particle.
  run(*s, 1, 0.1f);  // one particle, and it has not moved yet
  ASSERT_EQ(s->particles.count, 1u);
  const Particle& p = *s->particles.items[0];

  channels.restartRandomChannel(core::kRandomGraphics);
  float r[15];
  for (float& v : r) v = channels.randomUniform(core::kRandomGraphics);
  EXPECT_FLOAT_EQ(p.lifetime, 1.0f + r[0]);
  // Variance is added on top of the start value and the sum is capped at 1 for each colour
  // channel.
  EXPECT_FLOAT_EQ(p.colour[0], std::min(1.0f, 0.1f + r[1] * 0.5f));
  EXPECT_FLOAT_EQ(p.colour[2], std::min(1.0f, 0.3f + r[3] * 0.5f));
  EXPECT_EQ(p.colour[3], 1.0f);
  EXPECT_FLOAT_EQ(p.alpha, 0.2f + r[4] * 0.5f);
  EXPECT_FLOAT_EQ(p.halfSize, 1.0f + r[5]);
  EXPECT_FLOAT_EQ(p.gravity, (1.0f + r[6]) * 9.8f);
  // The text gives no gravityEnd, so it is 0 and the rate brings gravity down to nothing over the
  // lifetime.
  EXPECT_FLOAT_EQ(p.gravityRate, -p.gravity / p.lifetime);
  // r[7] is drawn and unused; then x, z and y inside the area and the height.
  EXPECT_NEAR(p.position[0], -1.0f + r[8] * 2.0f, 1e-5);
  EXPECT_NEAR(p.position[2], -1.0f + r[9] * 2.0f, 1e-5);
  EXPECT_NEAR(p.position[1], -2.0f + r[10] * 4.0f, 1e-5);
  EXPECT_EQ(p.previousPosition[0], 5.0f) << "the previous position is the current emitter";
  // The elevation is measured from the up axis, so at 0 the whole speed goes into y, and the
  // azimuth spreads the rest over x and z.
  const float azimuth = r[11] * 6.28318f, elevation = r[12] * 40.0f * 0.01745328f, speed = 3.0f + r[13];
  EXPECT_NEAR(p.velocity[0], std::cos(azimuth) * std::sin(elevation) * speed, 1e-5);
  EXPECT_NEAR(p.velocity[1], std::cos(elevation) * speed, 1e-5);
  EXPECT_NEAR(p.velocity[2], std::sin(azimuth) * std::sin(elevation) * speed, 1e-5);
  EXPECT_EQ(p.owner, s.get());
  EXPECT_EQ(s->previousEmitter[0], 5.0f) << "the emitter moved on after the emission";
}

TEST_F(ParticleSystems, VelocitiesLieInsideTheConeAtTheirSpeed) {
  const auto s = systemOf("speed=2\ntheta=30\nlife=100\nparticlesPerSecond=1000\n");
  // A frame of 0.2 s is the longest that counts in full, and at 1,000 a second it gives the 200
  // particles checked next.
  run(*s, 1, 0.2f);
  ASSERT_EQ(s->particles.count, 200u);
  const float cosTheta = std::cos(30.0f * 3.14159265f / 180.0f);
  float lowest = 1.0f;
  for (uint32_t i = 0; i < s->particles.count; ++i) {
    const float* v = s->particles.items[i]->velocity;
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    ASSERT_NEAR(length, 2.0f, 1e-5) << i;
    lowest = std::min(lowest, v[1] / length);
  }
  // The cosine to the up axis may not fall below cos 30, about 0.866. The next check wants one
  // below 0.9, which is roughly 26 degrees off the axis, so directions must reach near the cone's
  // edge.
  EXPECT_GE(lowest, cosTheta - 1e-5f);
  EXPECT_LT(lowest, 0.9f) << "the cone is used, not only the up axis";
}

TEST_F(ParticleSystems, ParticlesAgeFallRestOrBounceAndArePulledHome) {
  ParticleSystem s;
  s.settings.isColliding = 1;
  struct Case {
    float vy, y, vyAfter;
  };
  // Below y = -25 while falling at 4 m/s: rests on -25. At 10 m/s: back to
  // its previous height, moving up at half the speed.
  for (const Case& c : {Case{-4.0f, -25.0f, 0.0f}, Case{-10.0f, -24.9f, 5.0f}}) {
    Particle p;
    p.lifetime = 10.0f;
    p.position[1] = -24.9f;
    p.velocity[1] = c.vy;
    ASSERT_TRUE(updateParticle(p, s, 0.1f));
    EXPECT_FLOAT_EQ(p.position[1], c.y) << c.vy;
    EXPECT_FLOAT_EQ(p.velocity[1], c.vyAfter) << c.vy;
  }
  // Gravity in multiples of 9.8, and the rates.
  s.settings.isColliding = 0;
  Particle p;
  p.lifetime = 1.0f;
  p.gravity = 2.0f;
  p.colour[0] = 0.9f;
  p.colourRate[0] = 10.0f;
  p.sizeRate = -1.0f;
  p.halfSize = 1.0f;
  // Over half a second the colour would go from 0.9 to 5.9 and is held at 1, while the half size
  // shrinks from 1 to 0.5.
  ASSERT_TRUE(updateParticle(p, s, 0.5f));
  EXPECT_FLOAT_EQ(p.velocity[1], -9.8f * 2.0f * 0.5f);
  EXPECT_EQ(p.colour[0], 1.0f) << "clamped";
  EXPECT_FLOAT_EQ(p.halfSize, 0.5f);
  EXPECT_EQ(p.age, 0.5f);
  EXPECT_FALSE(updateParticle(p, s, 0.5f)) << "dies when its age reaches the lifetime";
  // A dead particle is marked with an age of -1, so the cases below need fresh ones.
  EXPECT_EQ(p.age, -1.0f);

  // Attraction: 25 m/s^2 toward the emitter, nothing on the emitter itself.
  s.settings.isAttractive = 1;
  s.emitter[0] = 10.0f;
  Particle q;
  q.lifetime = 10.0f;
  ASSERT_TRUE(updateParticle(q, s, 0.1f));
  // The pull of 25 over 0.1 s adds 2.5 along x, straight toward the emitter.
  EXPECT_FLOAT_EQ(q.velocity[0], 2.5f);
  // Here particle and emitter coincide, so the direction has no length. Dividing by it would give
  // NaN, hence the check on y as well.
  s.emitter[0] = 0.0f;
  Particle still;
  still.lifetime = 10.0f;
  ASSERT_TRUE(updateParticle(still, s, 0.1f));
  EXPECT_EQ(still.velocity[0], 0.0f);
  EXPECT_FALSE(std::isnan(still.velocity[1]));
}

TEST_F(ParticleSystems, AnEffectInstanceOfKindThreeDrawsItsLiveParticles) {
  writePrt("fire.prt", "particlesPerSecond=50\nlife=0.25\ntexture=spark.tex\nsizeStart=0.5\n");
  std::ofstream(game + "/materials/spark.tex") << "texture=spark.dds\n";
  VisualManager manager;
  // The manager can build this kind only after its maker is registered, so this comes before the
  // instance is created.
  manager.setVisualMaker(kParticleSystem, &makeParticleSystem);
  Visual* visual = manager.createEffectInstance(0, 0, kParticleSystem, u"fire.prt");
  ASSERT_NE(visual, nullptr);
  auto* fire = dynamic_cast<ParticleSystem*>(visual);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(visual->visualDecalCount(), 1);
  TextureHandle texture = -1;
  visual->visualTexture(&texture);
  EXPECT_EQ(texture, fire->texture);
  EXPECT_NE(texture, -1);

  // The translation sits in elements 12 to 14, which puts the emitter at x 3, y 1, z -2.
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 1, -2, 1};
  device->beginScene();
  gameTime += 0.1f;
  ASSERT_TRUE(visual->updateVisual(world, 0));  // emits at the old position, 0
  EXPECT_EQ(visual->visualParticleCount(), 0) << "counted are those alive before the emission";
  ASSERT_EQ(fire->particles.count, 5u);
  EXPECT_EQ(fire->emitter[0], 3.0f);
  gameTime += 0.1f;
  // Clearing the records leaves only the second frame's draw to be counted below.
  device->clearRecords();
  ASSERT_TRUE(visual->updateVisual(world, 0));
  EXPECT_EQ(visual->visualParticleCount(), 5);
  ASSERT_EQ(fire->particles.count, 10u);
  EXPECT_EQ(fire->particles.items[9]->position[0], 3.0f) << "the second batch starts where the emitter was";
  ASSERT_EQ(device->draws().size(), 1u);
  // All ten particles are drawn, so those emitted in this very frame appear at once, though
  // visualParticleCount leaves them out.
  EXPECT_EQ(device->draws()[0].primitiveCount, 20u) << "two triangles a particle, in one draw";
  // The first batch has aged 0.1 s and reaches 0.3 s, past its life of 0.25. The second batch
  // reaches only 0.2 s and stays.
  gameTime += 0.2f;
  visual->updateVisual(world, 0);
  EXPECT_EQ(visual->visualParticleCount(), 5) << "the first five died at a quarter second";

  ExtentBoxList boxes;
  visual->collectVisualExtentBoxes(&boxes, nullptr, nullptr);
  ASSERT_EQ(boxes.count, 1u);
  // The emitter stands at x = 3, yet the box still ends at 0.25, so it is not moved along with the
  // emitter.
  EXPECT_EQ(boxes.overallMax[0], 0.25f);

  // The pool is shared by the whole program, so the test compares the growth of its free count,
  // not a fixed number. Both values are read first because fire must not be used once the instance
  // is released.
  const uint32_t freeBefore = gParticlePool().freeCount();
  const uint32_t held = fire->particles.count;
  manager.releaseEffectInstance(&visual);
  EXPECT_EQ(visual, nullptr);
  EXPECT_EQ(gParticlePool().freeCount(), freeBefore + held) << "every particle goes back to the pool";
}

}  // namespace
