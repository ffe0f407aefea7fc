/*
 * Hands out particles from a free list that is refilled a block at a time. The blocks own the
 * records; the free list and the callers only hold pointers into them.
 */
#include "render/particle_pool.h"

#include <new>

#include "core/call_trace.h"
#include "render/model_system.h"

namespace render {

Particle* ParticlePool::takeParticle() {
  if (freeList.count == 0) {
    auto* block = new (std::nothrow) ParticleBlock;
    if (!block) return nullptr;
    core::appendToPtrArray(blocks, block);
    for (Particle& p : block->records) core::appendToPtrArray(freeList, &p);
  }
  // Takes the record returned last, with its old field values, so the caller must set them.
  return freeList.items[--freeList.count];
}

void ParticlePool::returnParticle(Particle*& particle) {
  if (!particle) return;
  core::appendToPtrArray(freeList, particle);
  particle = nullptr;
}

void ParticlePool::returnParticles(core::PtrArray<Particle>& particles) {
  for (uint32_t i = 0; i < particles.count; ++i) core::appendToPtrArray(freeList, particles.items[i]);
  core::freeArrayStorage(particles);
}

// Deleting the blocks invalidates every particle still held outside, so holders must drop theirs.
void ParticlePool::clearParticlePool() {
  core::freeArrayStorage(freeList);
  for (uint32_t i = 0; i < blocks.count; ++i) delete blocks.items[i];
  core::freeArrayStorage(blocks);
}

ParticlePool& gParticlePool() {
  static ParticlePool pool;
  return pool;
}

// Game start needs nothing of the pool: blocks are made on first use.
void startParticlePool() { core::recordCall("startParticlePool"); }

void clearParticlePool() {
  core::recordCall("clearParticlePool");
  gParticlePool().clearParticlePool();
}

}  // namespace render
