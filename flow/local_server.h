#pragma once
// The in-process server: client messages collect in its queue during a
// frame, and once a frame it answers the whole queue, each answer going
// straight into the client's received list. It keeps no game state and
// checks nothing; the queue never leaves the process.
#include <cstdint>

#include "core/ptr_array.h"
#include "flow/game_message.h"
#include "flow/message_pools.h"

namespace flow {

class LocalServer {
 public:
  explicit LocalServer(uint8_t mode = 1) : mode(mode) {}
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // A copy of the message's bytes joins the queue; a size other than 16,
  // 28 or 52 is dropped (logged the first time).
  void postToServer(const uint8_t* message);
  // Answers every queued message in order by its type, then empties the queue.
  void processServerMessages();

  // The answer builders: one record each, handed to the client at once.
  void sendReply(uint8_t subValue, uint8_t type);
  void sendReplyWord(uint8_t subValue, uint8_t type, uint32_t word);
  void sendReplyPair(uint8_t subValue, uint8_t type, uint32_t a, uint32_t b);
  void sendReplyTriple(uint8_t subValue, uint8_t type, uint32_t a, uint32_t b, uint32_t c);
  // 52 bytes: the 36 payload bytes (three 12-byte groups) at 16, 28 and 40.
  void sendReplyRecord(uint8_t subValue, uint8_t type, const uint8_t payload[36]);

  // Frees the queue and the pools.
  void releaseStorage();

  uint32_t sequence() const { return sequence_; }
  const MessagePools& pools() const { return pools_; }
  const core::PtrArray<uint8_t>& queue() const { return queue_; }

  const uint8_t mode;  // kept; nothing reads it

 private:
  GameMessage begin(uint8_t type, uint8_t subValue, uint8_t size);
  void deliver(GameMessage answer);
  void answer(const GameMessage& request);

  uint32_t sequence_ = 0;
  MessagePools pools_;
  core::PtrArray<uint8_t> queue_{1024};
};

// What the client's sending slots call: into the one server's queue;
// nothing happens while there is no server.
void postToServer(const uint8_t* message);
// The frame's answer pass of the server.
void processServerMessages(LocalServer* server);

// Game start: the server with its mode byte becomes the one server.
void createLocalServer(int32_t mode);
// Game reset: clears the server pointer, frees the queue and the pools, and
// deletes the server game start made.
void destroyLocalServer();
// The game start hook of the layer: nothing to do.
void startSession();

extern LocalServer* gLocalServer;

}  // namespace flow
