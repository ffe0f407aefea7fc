/*
 * Hands out records from three pools picked by a message's size byte, at offset 2, and copies
 * incoming messages into them. After release, no record taken earlier may be used.
 */
#include "flow/message_pools.h"

#include <cstring>

#include "core/log.h"

namespace flow {

MessagePools::MessagePools() {
  // The order must match the index messageSizeClass returns, since take and give index pools_ with
  // it.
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

void MessagePools::acceptMessage(const uint8_t* message, core::PtrArray<uint8_t>& into, const char16_t* receiver) {
  uint8_t* copy = copyOf(message);
  if (copy) {
    core::appendToPtrArray(into, copy);
    return;
  }
  if (refusalLogged_) return;
  refusalLogged_ = true;
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"%s: a message of type %u with size %u dropped", receiver, message[0], message[2]);
}

void MessagePools::grow(core::RecordPool& pool) {
  core::growRecordPool(pool);
  // Only the newest block, last in the list, is cleared; older blocks may hold records in use.
  std::memset(pool.blocks.items[pool.blocks.count - 1], 0, size_t{pool.recordsPerBlock} * pool.recordSize);
}

void MessagePools::release() {
  for (core::RecordPool& p : pools_) core::clearRecordPool(p);
}

}  // namespace flow
