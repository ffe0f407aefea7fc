#pragma once
// The one store of particles: records come in blocks of 1,000 and go back
// on a free list for reuse, so emitting never allocates once the pool holds
// enough; blocks are freed only at game reset.
#include <cstdint>

#include "core/ptr_array.h"
#include "render/particle.h"

namespace render {

inline constexpr uint32_t kParticleBlockSize = 1000;

struct ParticleBlock {
  uint32_t count = kParticleBlockSize;
  Particle records[kParticleBlockSize];
};

class ParticlePool {
 public:
  ParticlePool() = default;
  ParticlePool(const ParticlePool&) = delete;
  ParticlePool& operator=(const ParticlePool&) = delete;
  ~ParticlePool() { clearParticlePool(); }

  // The last record of the free list; a new block first when it is empty.
  Particle* takeParticle();
  // The particle goes on the free list and the variable becomes null.
  void returnParticle(Particle*& particle);
  // Every particle on the free list in list order; the list is emptied and its storage freed.
  void returnParticles(core::PtrArray<Particle>& particles);
  // Frees the free list, every block and the block list. Only when no system holds particles.
  void clearParticlePool();

  uint32_t blockCount() const { return blocks.count; }
  uint32_t freeCount() const { return freeList.count; }

  core::PtrArray<ParticleBlock> blocks{16};
  core::PtrArray<Particle> freeList{16};
};

ParticlePool& gParticlePool();

}  // namespace render
