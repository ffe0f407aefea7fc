#pragma once
// An endpoint's three record pools, one per message size, each growing by
// blocks of 32. A record always goes back to the pool of the endpoint that
// took it.
#include <cstdint>

#include "core/ptr_array.h"
#include "core/record_pool.h"
#include "flow/game_message.h"

namespace flow {

class MessagePools {
 public:
  MessagePools();
  MessagePools(const MessagePools&) = delete;
  MessagePools& operator=(const MessagePools&) = delete;

  // A record of the size; null for a size that has no pool.
  uint8_t* take(uint8_t size) {
    const int32_t c = messageSizeClass(size);
    if (c < 0) return nullptr;
    if (pools_[c].freeRecords.count == 0) grow(pools_[c]);
    return static_cast<uint8_t*>(core::takePoolRecord(pools_[c]));
  }
  // Back onto the stack of its size byte's pool.
  void give(uint8_t* record) {
    const int32_t c = messageSizeClass(record[2]);
    if (c >= 0) core::givePoolRecord(pools_[c], record);
  }
  // A copy of the message's bytes (its size byte many) in a record of this
  // endpoint; null for a size that has no pool.
  uint8_t* copyOf(const uint8_t* message);
  // Appends a copy of the message to the endpoint's list; a message of a
  // size that has no pool is dropped, and the first such drop of this
  // endpoint is logged under the receiving call's name.
  void acceptMessage(const uint8_t* message, core::PtrArray<uint8_t>& into, const char16_t* receiver);

  const core::RecordPool& pool(int32_t sizeClass) const { return pools_[sizeClass]; }
  // Frees every block.
  void release();

 private:
  // A new block starts zeroed, so that bytes no message writes are the same
  // from run to run (the message trace shows them).
  static void grow(core::RecordPool& pool);

  core::RecordPool pools_[3];
  bool refusalLogged_ = false;
};

}  // namespace flow
