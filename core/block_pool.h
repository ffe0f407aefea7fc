#pragma once
// Constructed records of one type handed out from blocks through a free
// stack. A record taken from the stack is reset by the owner's rule before it
// is handed out. Blocks go back to the heap only when the pool is cleared.
#include <cstdint>

#include "core/ptr_array.h"

namespace core {

template <class T>
struct BlockPool {
  PtrArray<T> blocks;
  PtrArray<T> freeRecords;  // stack of record addresses, top at the end
  uint32_t recordsPerBlock;

  explicit BlockPool(uint32_t perBlock) : recordsPerBlock(perBlock) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() { clearBlockPool(*this); }
};

// Pops and resets the top record. An empty stack first gets a new block of
// constructed records, pushed in address order, so the block's last record
// comes out first.
template <class T, class Reset>
T* takeBlockPoolRecord(BlockPool<T>& pool, Reset reset) {
  if (pool.freeRecords.count == 0) {
    const uint32_t perBlock = pool.recordsPerBlock ? pool.recordsPerBlock : 1;
    T* block = new T[perBlock];
    appendToPtrArray(pool.blocks, block);
    for (uint32_t i = 0; i < perBlock; ++i) appendToPtrArray(pool.freeRecords, block + i);
  }
  T* record = pool.freeRecords.items[--pool.freeRecords.count];
  reset(*record);
  return record;
}

// Records handed out and not yet given back.
template <class T>
uint32_t blockPoolRecordsOut(const BlockPool<T>& pool) {
  const uint32_t perBlock = pool.recordsPerBlock ? pool.recordsPerBlock : 1;
  return pool.blocks.count * perBlock - pool.freeRecords.count;
}

template <class T>
void giveBlockPoolRecord(BlockPool<T>& pool, T* record) {
  appendToPtrArray(pool.freeRecords, record);
}

// Frees the stack, every block and the block list; recordsPerBlock stays so
// the pool can grow again. Records still in use become invalid.
template <class T>
void clearBlockPool(BlockPool<T>& pool) {
  freeArrayStorage(pool.freeRecords);
  for (uint32_t i = 0; i < pool.blocks.count; ++i) delete[] pool.blocks.items[i];
  freeArrayStorage(pool.blocks);
}

}  // namespace core
