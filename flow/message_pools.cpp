#include "flow/message_pools.h"

#include <cstring>

namespace flow {

MessagePools::MessagePools() {
  static constexpr uint8_t kSizes[3] = {kSmallMessage, kMediumMessage, kLargeMessage};
  for (int i = 0; i < 3; ++i) {
    pools_[i].recordsPerBlock = 32;
    pools_[i].recordSize = kSizes[i];
    pools_[i].freeRecords.growBy = 1024;
    pools_[i].blocks.growBy = 64;
  }
}

uint8_t* MessagePools::copyOf(const uint8_t* message) {
  uint8_t* record = take(message[2]);
  if (record) std::memcpy(record, message, message[2]);
  return record;
}

void MessagePools::grow(core::RecordPool& pool) {
  core::growRecordPool(pool);
  std::memset(pool.blocks.items[pool.blocks.count - 1], 0, size_t{pool.recordsPerBlock} * pool.recordSize);
}

void MessagePools::release() {
  for (core::RecordPool& p : pools_) core::clearRecordPool(p);
}

}  // namespace flow
