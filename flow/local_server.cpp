/*
 * Echoes queued client requests back as answers, choosing the answer's form by request type alone.
 * processServerMessages takes each request in turn, answer looks up its shape, and a sendReply
 * method builds the record that deliver copies to the client. Requests and answers come from the
 * same pools and go back after use. createLocalServer installs the server that the free
 * postToServer feeds, and destroyLocalServer takes it away.
 */
#include "flow/local_server.h"

#include <cstring>
#include <memory>

#include "core/call_trace.h"
#include "flow/local_client.h"
#include "flow/message_clock.h"
#include "flow/message_trace.h"

namespace flow {

LocalServer* gLocalServer = nullptr;

namespace {

// The server game start made; one it did not make is only let go.
std::unique_ptr<LocalServer>& createdServer() {
  static std::unique_ptr<LocalServer> server;
  return server;
}

// kReply is the 16-byte header alone; kWord, kPair and kTriple carry one to three words in 28
// bytes; kRecord carries 36 payload bytes in 52.
enum class Answer : uint8_t { kNone, kReply, kWord, kPair, kTriple, kRecord };

// The answer shape of each request type; 65 is answered as 64.
struct AnswerTable {
  // Zero is kNone, so a type not listed below, such as 45, gets no answer.
  Answer shapes[256] = {};
  constexpr AnswerTable() {
    for (int t : {47, 48, 50, 51, 52, 62, 78, 120, 121, 122}) shapes[t] = Answer::kReply;
    for (int t : {37, 49, 53, 54, 55, 56, 57, 59, 60, 61, 63, 76, 77, 105, 118, 119}) shapes[t] = Answer::kWord;
    for (int t : {58, 64, 65, 66, 67, 68, 70, 81, 82, 83, 84, 85, 102, 103, 104, 108}) shapes[t] = Answer::kPair;
    for (int t : {39, 69, 106, 107}) shapes[t] = Answer::kTriple;
    for (int t = 71; t <= 75; ++t) shapes[t] = Answer::kRecord;
    for (int t : {79, 80}) shapes[t] = Answer::kRecord;
    for (int t = 86; t <= 101; ++t) shapes[t] = Answer::kRecord;
  }
};
constexpr AnswerTable kAnswers;

}  // namespace

LocalServer::~LocalServer() {
  if (gLocalServer == this) gLocalServer = nullptr;
}

void LocalServer::postToServer(const uint8_t* message) { pools_.acceptMessage(message, queue_, u"postToServer"); }

void LocalServer::processServerMessages() {
  // Answers go to the client, never into this queue, so the queue stands
  // still while it is answered.
  for (uint32_t i = 0; i < queue_.count; ++i) {
    uint8_t* request = queue_.items[i];
    answer(GameMessage(request));
    // Given back only after answering, because the answer is built from the request's own bytes.
    pools_.give(request);
  }
  queue_.count = 0;
}

// The answer repeats the request's sub-value but not its sender or sequence. Words beyond a short
// request's size read as 0.
void LocalServer::answer(const GameMessage& request) {
  const uint8_t sub = request.subValue();
  const uint8_t type = request.type();
  switch (kAnswers.shapes[type]) {
    case Answer::kNone: break;
    case Answer::kReply: sendReply(sub, type); break;
    case Answer::kWord: sendReplyWord(sub, type, request.word(16)); break;
    // A 65 with words 7 and 3 comes back as a 64 with 7 and 3.
    case Answer::kPair: sendReplyPair(sub, type == 65 ? 64 : type, request.word(16), request.word(20)); break;
    case Answer::kTriple: sendReplyTriple(sub, type, request.word(16), request.word(20), request.word(24)); break;
    case Answer::kRecord: {
      // A request shorter than 52 bytes leaves the rest of the payload 0.
      uint8_t payload[36] = {};
      // The queue accepts only 16, 28 and 52 bytes, so the copy is at most 36 bytes and fits the
      // payload. A 28-byte request copies 12 and leaves 24 at zero.
      if (request.size() > kHeaderSize)
        std::memcpy(payload, request.bytes() + kHeaderSize, request.size() - kHeaderSize);
      sendReplyRecord(sub, type, payload);
      break;
    }
  }
}

// Answers have their own count, separate from the client's, starting at 1.
GameMessage LocalServer::begin(uint8_t type, uint8_t subValue, uint8_t size) {
  GameMessage m(pools_.take(size));
  m.writeHead(type, subValue, size);
  m.writeStamp(kServerSender, ++sequence_, messageTime());
  return m;
}

// The client copies the bytes, so the record can return to the pool at once. Without a client the
// answer is traced and then dropped.
void LocalServer::deliver(GameMessage answer) {
  traceMessage(MessageSide::kServer, answer.bytes());
  if (gLocalClient) gLocalClient->receiveMessage(answer.bytes());
  pools_.give(answer.bytes());
}

void LocalServer::sendReply(uint8_t subValue, uint8_t type) { deliver(begin(type, subValue, kSmallMessage)); }

void LocalServer::sendReplyWord(uint8_t subValue, uint8_t type, uint32_t word) {
  GameMessage m = begin(type, subValue, kMediumMessage);
  m.setWord(16, word);
  deliver(m);
}

void LocalServer::sendReplyPair(uint8_t subValue, uint8_t type, uint32_t a, uint32_t b) {
  GameMessage m = begin(type, subValue, kMediumMessage);
  m.setWord(16, a);
  m.setWord(20, b);
  deliver(m);
}

void LocalServer::sendReplyTriple(uint8_t subValue, uint8_t type, uint32_t a, uint32_t b, uint32_t c) {
  GameMessage m = begin(type, subValue, kMediumMessage);
  m.setWord(16, a);
  m.setWord(20, b);
  m.setWord(24, c);
  deliver(m);
}

void LocalServer::sendReplyRecord(uint8_t subValue, uint8_t type, const uint8_t payload[36]) {
  GameMessage m = begin(type, subValue, kLargeMessage);
  // This copy bypasses the checked setters, so the caller must supply all 36 bytes.
  std::memcpy(m.bytes() + kHeaderSize, payload, kLargeMessage - kHeaderSize);
  deliver(m);
}

// Requests still queued go back unanswered, and this must happen before the array that lists them
// is freed.
void LocalServer::releaseStorage() {
  for (uint32_t i = 0; i < queue_.count; ++i) pools_.give(queue_.items[i]);
  core::freeArrayStorage(queue_);
  pools_.release();
}

void postToServer(const uint8_t* message) {
  if (gLocalServer) gLocalServer->postToServer(message);
}

void processServerMessages(LocalServer* server) {
  if (server) server->processServerMessages();
}

// The mode is cut to one byte, so 257 is kept as 1. A previous server made here is destroyed by
// the assignment, before the pointer is set to the new one.
void createLocalServer(int32_t mode) {
  core::recordCallf("createLocalServer %d", mode);
  openMessageTraceFromEnvironment();
  createdServer() = std::make_unique<LocalServer>(static_cast<uint8_t>(mode));
  gLocalServer = createdServer().get();
}

void destroyLocalServer() {
  core::recordCall("destroyLocalServer");
  LocalServer* server = gLocalServer;
  // Cleared first, so a message posted from here on finds no server instead of one being taken
  // apart.
  gLocalServer = nullptr;
  if (!server) return;
  server->releaseStorage();
  // Only the server owned here is deleted; any other has had its storage freed but remains its
  // owner's to delete.
  if (createdServer().get() == server) createdServer().reset();
}

void startSession() { core::recordCall("startSession"); }

}  // namespace flow
