/*
 * Runs particle emitters: settings come from key and value lines of a text file, and each update
 * moves, drops and emits particles before handing them to the renderer. readParticleFile fills the
 * settings, updateVisual stores the new emitter place and calls updateParticleSystem, which runs
 * updateParticle on the old particles and emitParticle on the new ones. The records belong to the
 * shared pool and a system holds only pointers, so it has to give them back before the pool is
 * cleared. Last update time, emission remainder and previous emitter place carry over from one
 * update to the next.
 */
#include "render/particle_system.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <span>

#include "core/colour.h"
#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "core/text_helpers.h"
#include "render/client_pass_flags.h"
#include "render/info_file_lines.h"
#include "render/particle_pool.h"
#include "render/renderer_base.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace render {

namespace {

constexpr float kGravity = 9.8f;
constexpr float kMaxStep = 0.2f;        // a long frame counts as this much
constexpr float kFloorHeight = -25.0f;  // where colliding particles stop
constexpr float kBounceSpeed = -5.0f;   // falling at least this fast bounces
constexpr float kAttraction = 25.0f;    // metres per second squared toward the emitter
// The pool never gives blocks back before a reset: a higher rate from a file
// would take memory without bound (and overflow the count of a frame).
constexpr float kMaxParticlesPerSecond = 10000.0f;

// Used as a fraction from 0 to 1. Each call moves the shared graphics channel on, so adding,
// dropping or reordering calls changes every later draw from it.
float uniform() { return core::gRandomChannels().randomUniform(core::kRandomGraphics); }

// Outside the range the result is 0, not the nearest bound: 1.5 gives 0. Not a number fails both
// comparisons and gives 0 too.
float clampAlpha(float v) { return v > -1.1920929e-07f && v < 1.0000001f ? v : 0.0f; }
float clampSize(float v) { return v < 0.0f ? 0.0f : v; }
// Tiny and negative extents become exactly 0, which emitParticle treats as a point or a flat
// emitter.
float clampExtent(float v) { return v < FLT_EPSILON ? 0.0f : v; }

// The fourth component is fixed at 1 whatever the value says; a particle's opacity is kept apart
// in its alpha.
void readColour(const char16_t* value, float* colour) {
  infoColour(value, colour);
  colour[3] = 1.0f;
}

void copyBoxes(const ParticleSystem& system, ExtentBoxList* out) {
  if (!out) return;
  assignExtentBoxList(*out, system.boxes);
  updateExtentBounds(*out);
}

// The rate that takes a value to its end over the lifetime; a particle
// without lifetime dies at its first update and never moves on its rates.
float rateTo(float end, float start, float lifetime) { return lifetime > 0.0f ? (end - start) / lifetime : 0.0f; }

// Fills a record that may have served another particle before, so whatever updateParticle reads
// has to be set here. The variances only add to the start value, and the rates are worked out from
// the values actually drawn, so particles with different starts head for the same end.
void emitParticle(ParticleSystem& system, Particle& p, TextureRecord* record) {
  const ParticleSettings& s = system.settings;
  if (record) {
    TexCoord a, b, c, d;
    randomTextureCell(record, a, b, c, d, core::kRandomGraphics);
    const TexCoord corners[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      p.corners[i][0] = corners[i].u;
      p.corners[i][1] = corners[i].v;
    }
  }
  p.age = 0.0f;
  // With life 2 and lifeVariance 1 the lifetime lies between 2 and 3 seconds. It must be drawn
  // before the rates below, which divide by it.
  p.lifetime = s.life + uniform() * s.lifeVariance;
  for (int c = 0; c < 3; ++c) {
    p.colour[c] = std::clamp(s.colorStart[c] + uniform() * s.colorVariance[c], 0.0f, 1.0f);
  }
  p.colour[3] = 1.0f;
  for (int c = 0; c < 3; ++c) p.colourRate[c] = rateTo(s.colorEnd[c], p.colour[c], p.lifetime);
  p.alpha = s.alphaStart + uniform() * s.alphaVariance;
  p.alphaRate = rateTo(s.alphaEnd, p.alpha, p.lifetime);
  p.halfSize = s.sizeStart + uniform() * s.sizeVariance;
  // A half size of 1.5 with sizeEnd 0 and a lifetime of 3 shrinks by 0.5 each second.
  p.sizeRate = rateTo(s.sizeEnd, p.halfSize, p.lifetime);
  p.gravity = (s.gravityStart + uniform() * s.gravityVariance) * kGravity;
  p.gravityRate = rateTo(s.gravityEnd * kGravity, p.gravity, p.lifetime);

  for (int i = 0; i < 3; ++i) p.position[i] = system.previousEmitter[i];
  uniform();  // drawn and not used, so that the sequence stays as the files were tuned on
  // The offset is centred on the emitter: an area of 2 spreads particles from -1 to 1 in x and z.
  const float halfArea = system.area * 0.5f;
  p.position[0] += -halfArea + uniform() * system.area;
  p.position[2] += -halfArea + uniform() * system.area;
  // A flat emitter skips this draw, so the number of draws for a particle depends on
  // emissionHeight.
  if (system.emissionHeight > FLT_EPSILON) {
    p.position[1] += -system.emissionHeight * 0.5f + uniform() * system.emissionHeight;
  }
  for (int i = 0; i < 3; ++i) p.previousPosition[i] = system.emitter[i];

  const float azimuth = uniform() * 6.28318f;
  // Measured from the up axis, so theta 0 shoots straight up. With theta 90 and a draw of 0.5 the
  // angle is 45 degrees, and about 0.71 of the speed goes upward.
  const float elevation = uniform() * s.theta * 0.01745328f;
  const float speed = s.speed + uniform() * s.speedVariance;
  p.velocity[0] = std::cos(azimuth) * std::sin(elevation) * speed;
  p.velocity[1] = std::cos(elevation) * speed;
  p.velocity[2] = std::sin(azimuth) * std::sin(elevation) * speed;
  p.owner = &system;
}

}  // namespace

// ---------------------------------------------------------------- the visual

ParticleSystem::ParticleSystem() { visualKind = kParticleSystem; }

ParticleSystem::~ParticleSystem() { releaseVisual(); }

// The particles go back to the pool instead of being deleted. The list is empty afterwards, so a
// second call has none to return.
void ParticleSystem::releaseVisual() {
  releaseTexture(&texture);
  gParticlePool().returnParticles(particles);
  liveCount = 0;
}

// An empty or null name keeps the stored one and reads that file again. The result is true even
// when the file can't be read; the visual then simply has no particles.
bool ParticleSystem::initVisual(const char16_t* name, int32_t, int32_t) {
  if (name && name[0]) {
    core::copyText(fileName, std::size(fileName), name);
    setVisualName(*this, name);
  }
  loadVisual(true);
  return true;
}

bool ParticleSystem::loadVisual(bool) { return readParticleFile(*this); }

// Only reports the boxes; the particles are drawn from updateVisual.
bool ParticleSystem::drawVisual(const float*, ExtentBoxList* out, BoneBoxList*, const float*, const float*, int32_t,
                                AttachmentList*, TextureHandle, int32_t, int32_t, bool) {
  copyBoxes(*this, out);
  return true;
}

// The translation sits in elements 12 to 14 of the matrix. It must be stored before the update,
// which pulls particles toward it; a null matrix leaves the emitter where it was.
bool ParticleSystem::updateVisual(const float* worldMatrix, int32_t) {
  if (worldMatrix) {
    for (int i = 0; i < 3; ++i) emitter[i] = worldMatrix[12 + i];
  }
  updateParticleSystem(*this);
  // Without a renderer the simulation still advances and only the drawing is left out.
  if (particles.count > 0 && gRenderer) {
    gRenderer->drawParticles(worldMatrix, nullptr, std::span<Particle* const>(particles.items, particles.count),
                             texture);
  }
  return true;
}

void ParticleSystem::collectVisualExtentBoxes(ExtentBoxList* out, BoneBoxList*, const float*) { copyBoxes(*this, out); }

// Gives the texture's average colour, or opaque black when the handle has no record.
bool ParticleSystem::visualColor(float* rgba) {
  if (!rgba) return true;
  if (TextureRecord* record = textureAt(texture)) {
    std::copy_n(textureAverageColor(record), 4, rgba);
  } else {
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
  }
  return true;
}

void ParticleSystem::visualTexture(TextureHandle* out) {
  if (out) *out = texture;
}

// Null when there is no memory for the object, so the result needs a check.
Visual* makeParticleSystem() { return new (std::nothrow) ParticleSystem; }

// ---------------------------------------------------------------- the .prt file

bool readParticleFile(ParticleSystem& system) {
  // The running state is reset before the file is opened, so a failed open also leaves the system
  // without particles.
  system.liveCount = 0;
  system.emissionRemainder = 0.0f;
  system.lastUpdateTime = 0.0f;
  std::fill(std::begin(system.previousEmitter), std::end(system.previousEmitter), 0.0f);
  std::fill(std::begin(system.emitter), std::end(system.emitter), 0.0f);
  gParticlePool().returnParticles(system.particles);

  core::FileStream* stream = core::gGameFileSystem().openParticleFile(system.fileName);
  if (!stream) return false;
  const char16_t* name = system.fileName;
  // The settings are not cleared first: a key absent from the file keeps its earlier value, 0 on a
  // fresh system.
  ParticleSettings& s = system.settings;
  InfoFileLines lines(stream);
  while (lines.next()) {
    const char16_t* key = nullptr;
    const char16_t* value = nullptr;
    if (!lines.split(&key, &value)) {
      core::showErrorBox(u"Error - malformed config entry <%s> in <%s>", lines.line(), name);
      continue;
    }
    auto is = [key](const char16_t* known) { return core::equalNoCase(key, known); };
    if (is(u"colorStart")) {
      readColour(value, s.colorStart);
    } else if (is(u"colorVariance")) {
      readColour(value, s.colorVariance);
    } else if (is(u"colorEnd")) {
      readColour(value, s.colorEnd);
    } else if (is(u"alphaStart")) {
      s.alphaStart = clampAlpha(infoFloat(value));
    } else if (is(u"alphaVariance")) {
      s.alphaVariance = clampAlpha(infoFloat(value));
    } else if (is(u"alphaEnd")) {
      s.alphaEnd = clampAlpha(infoFloat(value));
    } else if (is(u"sizeStart")) {
      s.sizeStart = clampSize(infoFloat(value));
    } else if (is(u"sizeVariance")) {
      s.sizeVariance = clampSize(infoFloat(value));
    } else if (is(u"sizeEnd")) {
      s.sizeEnd = clampSize(infoFloat(value));
    } else if (is(u"speed")) {
      s.speed = infoFloat(value);
    } else if (is(u"speedVariance")) {
      s.speedVariance = infoFloat(value);
    } else if (is(u"theta")) {
      s.theta = infoFloat(value);
    } else if (is(u"life")) {
      s.life = infoFloat(value);
    } else if (is(u"lifeVariance")) {
      s.lifeVariance = infoFloat(value);
    } else if (is(u"gravityStart")) {
      s.gravityStart = infoFloat(value);
    } else if (is(u"gravityVariance")) {
      s.gravityVariance = infoFloat(value);
    } else if (is(u"gravityEnd")) {
      s.gravityEnd = infoFloat(value);
    } else if (is(u"particlesPerSecond")) {
      const float rate = infoFloat(value);
      // 0.5 is raised to 1, and 20000 is reported and cut to 10000. With steps of at most 0.2
      // seconds that bounds one update to about 2000 new particles.
      s.particlesPerSecond = rate >= 1.0f ? rate : 1.0f;  // not a number counts as below
      if (rate > kMaxParticlesPerSecond) {
        core::showErrorBox(u"Error - particlesPerSecond <%s> above 10000 in <%s>", value, name);
        s.particlesPerSecond = kMaxParticlesPerSecond;
      }
      s.particlesPerSecondCopy = s.particlesPerSecond;
    } else if (is(u"isMoving")) {
      s.isMoving = infoInt(value) != 0 ? 1 : 0;
    } else if (is(u"isAttractive")) {
      s.isAttractive = infoInt(value) != 0 ? 1 : 0;
    } else if (is(u"isColliding")) {
      s.isColliding = infoInt(value) != 0 ? 1 : 0;
    } else if (is(u"area")) {
      system.area = clampExtent(infoFloat(value));
    } else if (is(u"emissionHeight")) {
      system.emissionHeight = clampExtent(infoFloat(value));
    } else if (is(u"texture")) {
      // The handle held so far is released first, so a reload or a second texture line doesn't
      // keep the old texture referenced.
      releaseTexture(&system.texture);
      system.texture = acquireTexture(value, 0, 0);
    } else {
      core::showErrorBox(u"Invalid line <%s> in %s", key, name);
    }
  }
  stream->closeFileStream();
  // Emptied first so that a reload leaves one box: a fixed cube of side 0.5 around the origin,
  // whatever the particles do.
  emptyExtentBoxList(system.boxes);
  const float low[3] = {-0.25f, -0.25f, -0.25f}, high[3] = {0.25f, 0.25f, 0.25f};
  appendExtentBoxFromCorners(system.boxes, low, high, 0);
  // Taken after reading, so the time spent loading doesn't count in the first step.
  system.lastUpdateTime = clientGameTime();
  return true;
}

// ---------------------------------------------------------------- the update

bool updateParticle(Particle& p, const ParticleSystem& system, float dt) {
  // Tested before anything moves: at age 0.9 with lifetime 1, a step of 0.2 ends the particle. A
  // lifetime of 0 ends it even when dt is 0.
  if (p.age + dt >= p.lifetime) {
    p.age = -1.0f;
    return false;
  }
  p.age += dt;
  for (int i = 0; i < 3; ++i) {
    // Saved before the move because the bounce below puts the particle back at this height.
    p.previousPosition[i] = p.position[i];
    p.position[i] += p.velocity[i] * dt;
  }
  const ParticleSettings& s = system.settings;
  if (s.isColliding && p.position[1] < kFloorHeight) {
    // Falling at -8 returns the particle to its former height with +4 upward. Falling at -4 sets
    // it on the floor and stops the vertical motion, while x and z go on unchanged.
    if (p.velocity[1] <= kBounceSpeed) {
      p.position[1] = p.previousPosition[1];
      p.velocity[1] *= -0.5f;
    } else {
      p.position[1] = kFloorHeight;
      p.velocity[1] = 0.0f;
    }
  }
  p.velocity[1] += -kGravity * p.gravity * dt;
  if (s.isAttractive) {
    const float d[3] = {system.emitter[0] - p.position[0], system.emitter[1] - p.position[1],
                        system.emitter[2] - p.position[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // On the emitter itself there is no direction to pull along.
    if (length > 0.0f) {
      // Dividing by the length makes the pull equally strong at any distance: a step of 0.1 adds
      // 2.5 to the speed toward the emitter.
      for (int i = 0; i < 3; ++i) p.velocity[i] += kAttraction * dt * d[i] / length;
    }
  }
  core::Color4 colour{p.colour[0] + p.colourRate[0] * dt, p.colour[1] + p.colourRate[1] * dt,
                      p.colour[2] + p.colourRate[2] * dt, p.colour[3]};
  core::clampColour(colour);
  p.colour[0] = colour.r;
  p.colour[1] = colour.g;
  p.colour[2] = colour.b;
  p.colour[3] = colour.a;
  p.halfSize += p.sizeRate * dt;
  p.alpha += p.alphaRate * dt;
  p.gravity += p.gravityRate * dt;
  return true;
}

// The old particles are stepped before new ones are emitted, so a new particle doesn't age in the
// update that creates it.
void updateParticleSystem(ParticleSystem& system) {
  const float now = clientGameTime();
  // A clock that went back gives 0, and a gap of 3 seconds counts as 0.2. The stored time still
  // jumps to now, so the rest is dropped and not caught up later.
  const float dt = std::clamp(now - system.lastUpdateTime, 0.0f, kMaxStep);
  system.lastUpdateTime = now;

  // The dead go back to the pool and the living close up behind them, in order.
  ParticlePool& pool = gParticlePool();
  core::PtrArray<Particle>& list = system.particles;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    Particle* p = list.items[i];
    if (updateParticle(*p, system, dt)) {
      // kept never passes i, so no pointer is overwritten before it has been read.
      list.items[kept++] = p;
    } else {
      pool.returnParticle(p);
    }
  }
  // The count must shrink before the emission below, which appends at the end of the list.
  list.count = kept;
  system.liveCount = kept;

  // At 100 per second, a step of 0.016 and a remainder of 0.5 make 2.1: two are emitted and 0.1
  // carries over, so slow rates keep their average at any frame rate.
  const float total = dt * system.settings.particlesPerSecond + system.emissionRemainder;
  const uint32_t n = total > 0.0f ? static_cast<uint32_t>(total) : 0u;
  system.emissionRemainder = total - static_cast<float>(n);
  TextureRecord* record = n > 0 ? textureAt(system.texture) : nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    Particle* p = pool.takeParticle();
    // The remainder has already been reduced, so particles missed here are not made up later.
    if (!p) break;
    core::appendToPtrArray(list, p);
    emitParticle(system, *p, record);
  }
  // Copied last, because the emission above still needs the place of the update before.
  std::copy(std::begin(system.emitter), std::end(system.emitter), std::begin(system.previousEmitter));
}

}  // namespace render
