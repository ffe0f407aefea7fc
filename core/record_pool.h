#pragma once
// Raw records of one size handed out from blocks through a free stack. The
// owner sets recordsPerBlock and recordSize. Blocks go back to the heap only
// when the pool is cleared.
#include <cstdint>

#include "core/ptr_array.h"

namespace core {

struct RecordPool {
  uint32_t recordsPerBlock = 32;
  uint32_t recordSize = 0;     // bytes
  PtrArray<> freeRecords{16};  // stack of record addresses, top at the end
  PtrArray<> blocks{16};

  RecordPool() = default;
  RecordPool(uint32_t perBlock, uint32_t size) : recordsPerBlock(perBlock), recordSize(size) {}
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  ~RecordPool();
};

// One more block, uninitialised; its records go on the stack in address order,
// so the block's last record lies on top.
void growRecordPool(RecordPool& pool);

// Pops the top record, growing the pool first when the stack is empty.
inline void* takePoolRecord(RecordPool& pool) {
  if (pool.freeRecords.count == 0) growRecordPool(pool);
  return pool.freeRecords.items[--pool.freeRecords.count];
}

inline void givePoolRecord(RecordPool& pool, void* record) { appendToPtrArray(pool.freeRecords, record); }

// Frees every block and empties both arrays; records still in use become
// invalid, and the next take grows the pool again.
void clearRecordPool(RecordPool& pool);
inline void destroyRecordPool(RecordPool& pool) { clearRecordPool(pool); }

}  // namespace core
