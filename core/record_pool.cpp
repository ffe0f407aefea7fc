#include "core/record_pool.h"

#include <cstddef>
#include <new>

namespace core {

RecordPool::~RecordPool() { clearRecordPool(*this); }

void growRecordPool(RecordPool& pool) {
  // A zero count or size would hand out nothing and leave the stack empty.
  const uint32_t perBlock = pool.recordsPerBlock ? pool.recordsPerBlock : 1;
  const size_t size = pool.recordSize ? pool.recordSize : 1;
  auto* block = static_cast<unsigned char*>(::operator new(perBlock* size));
  appendToPtrArray(pool.blocks, static_cast<void*>(block));
  for (uint32_t i = 0; i < perBlock; ++i) appendToPtrArray(pool.freeRecords, static_cast<void*>(block + i * size));
}

void clearRecordPool(RecordPool& pool) {
  for (uint32_t i = 0; i < pool.blocks.count; ++i) ::operator delete(pool.blocks.items[i]);
  freeArrayStorage(pool.blocks);
  freeArrayStorage(pool.freeRecords);
}

}  // namespace core
