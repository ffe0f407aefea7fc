/*
 * Builds the client's command records and applies the server's answers to them. A send method gets
 * a stamped record from begin, fills its payload and hands it to post, which queues a copy at the
 * server. Answers return through receiveMessage and wait until processClientMessages applies them
 * in order of arrival. Outgoing and received records share the same pools, so each must be given
 * back once it has been used.
 */
#include "flow/local_client.h"

#include <memory>

#include "core/call_trace.h"
#include "flow/local_server.h"
#include "flow/message_clock.h"
#include "flow/message_trace.h"
#include "units/unit_table.h"

namespace flow {

LocalClient* gLocalClient = nullptr;

namespace {

// The client game start made. A client shut down stays here until the next
// start replaces it, so nothing deletes an object from inside itself.
std::unique_ptr<LocalClient>& createdClient() {
  static std::unique_ptr<LocalClient> client;
  return client;
}

}  // namespace

ClientConnection::~ClientConnection() = default;

// The pointers are cleared only if they still name this client, so destroying an old one leaves a
// newer one installed.
LocalClient::~LocalClient() {
  if (units::unitClientSlots() == this) units::setUnitClientSlots(nullptr);
  if (gLocalClient == this) gLocalClient = nullptr;
}

void LocalClient::shutdownClient() {
  core::recordCall("shutdownClient");
  if (gLocalClient == this) gLocalClient = nullptr;
  if (units::unitClientSlots() == this) units::setUnitClientSlots(nullptr);
  core::freeArrayStorage(received_);
  pools_.release();
  creation_ = units::CreationRecord{};
  castUse_.reset();
  itemUse_.reset();
  units::clearEffect(effect_);
}

// The head must come before the stamp, because writeStamp checks its offsets against the size
// byte. The sequence is raised first, so a new client's first record carries 1.
GameMessage LocalClient::begin(uint8_t type, uint8_t size) {
  GameMessage m(pools_.take(size));
  m.writeHead(type, 0, size);
  m.writeStamp(messageSender(), ++sequence_, messageTime());
  return m;
}

// Without a server the record is still traced and returned to its pool, and the senders still
// return 1; that result does not tell of delivery.
void LocalClient::post(GameMessage message) {
  traceMessage(MessageSide::kClient, message.bytes());
  postToServer(message.bytes());
  pools_.give(message.bytes());
}

// Only the low byte of the type is sent, here and in the other senders that take one: 300 would go
// out as 44. The second point fills bytes 40 to 51, the end of the record.
int32_t LocalClient::sendPointCommand(uint32_t type, int32_t word, const core::Vector3& point,
                                      const core::Vector3& second) {
  GameMessage m = begin(static_cast<uint8_t>(type), kLargeMessage);
  m.setId(16, word);
  m.setPoint(28, point);
  m.setPoint(40, second);
  post(m);
  return 1;
}

int32_t LocalClient::sendTripleCommand(uint32_t type, int32_t a, int32_t b, int32_t c) {
  GameMessage m = begin(static_cast<uint8_t>(type), kMediumMessage);
  m.setId(16, a);
  m.setId(20, b);
  m.setId(24, c);
  post(m);
  return 1;
}

int32_t LocalClient::sendPairCommand(uint32_t type, int32_t a, int32_t b) {
  GameMessage m = begin(static_cast<uint8_t>(type), kMediumMessage);
  m.setId(16, a);
  m.setId(20, b);
  post(m);
  return 1;
}

int32_t LocalClient::sendItemCommand(uint32_t type, int32_t word) {
  GameMessage m = begin(static_cast<uint8_t>(type), kMediumMessage);
  m.setId(16, word);
  post(m);
  return 1;
}

int32_t LocalClient::sendByteCommand(uint32_t type, uint8_t value) {
  GameMessage m = begin(static_cast<uint8_t>(type), kMediumMessage);
  m.setByte(16, value);
  post(m);
  return 1;
}

// Low byte first: 0x1234 puts 0x34 at 16 and 0x12 at 17.
int32_t LocalClient::sendShortCommand(uint32_t type, uint16_t value) {
  GameMessage m = begin(static_cast<uint8_t>(type), kMediumMessage);
  m.setByte(16, static_cast<uint8_t>(value & 0xFF));
  m.setByte(17, static_cast<uint8_t>(value >> 8));
  post(m);
  return 1;
}

int32_t LocalClient::sendCommand(uint32_t type) {
  post(begin(static_cast<uint8_t>(type), kSmallMessage));
  return 1;
}

int32_t LocalClient::sendTwoPointCommand(int32_t unitId, int32_t roomId, const float point[3],
                                         const float rotation[3]) {
  GameMessage m = begin(80, kLargeMessage);
  m.setId(16, unitId);
  m.setId(20, roomId);
  m.setPoint(28, point);
  m.setPoint(40, rotation);
  post(m);
  return 1;
}

// Six ids and two points need 48 bytes, more than the 36 a large record can carry, so the use is
// split. 86 goes before 87 and the server answers in queue order, so the ids reach the client
// before the points.
int32_t LocalClient::sendSkillUse(int32_t caster, int32_t dungeonIndex, int32_t roomIndex, int32_t skillId,
                                  int32_t skillLevel, const core::Vector3& position, const core::Vector3& direction,
                                  int32_t target) {
  GameMessage first = begin(86, kLargeMessage);
  first.setId(16, caster);
  first.setId(20, dungeonIndex);
  first.setId(24, roomIndex);
  first.setId(28, skillId);
  first.setId(32, skillLevel);
  first.setId(36, target);
  post(first);
  GameMessage second = begin(87, kLargeMessage);
  second.setPoint(16, position);
  second.setPoint(28, direction);
  post(second);
  return 1;
}

// Split like sendSkillUse, with eight ids in the first record. The user is the third parameter but
// is written last, at 44.
int32_t LocalClient::sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeonIndex,
                                      int32_t roomIndex, int32_t skillId, int32_t skillLevel,
                                      const core::Vector3& position, const core::Vector3& direction, int32_t target) {
  GameMessage first = begin(88, kLargeMessage);
  first.setId(16, caster);
  first.setId(20, source);
  first.setId(24, dungeonIndex);
  first.setId(28, roomIndex);
  first.setId(32, skillId);
  first.setId(36, skillLevel);
  first.setId(40, target);
  first.setId(44, user);
  post(first);
  GameMessage second = begin(89, kLargeMessage);
  second.setPoint(16, position);
  second.setPoint(28, direction);
  post(second);
  return 1;
}

void LocalClient::receiveMessage(const uint8_t* message) {
  pools_.acceptMessage(message, received_, u"receiveMessage");
}

void LocalClient::processClientMessages() {
  // Read by index: a handler may make the list grow.
  for (uint32_t i = 0; i < received_.count; ++i) {
    // The pointer is taken before the handler runs, since growth may move the array. Records added
    // meanwhile are applied in this same pass, as the count is read again each time.
    uint8_t* record = received_.items[i];
    applyMessage(GameMessage(record));
    pools_.give(record);
  }
  received_.count = 0;
}

// A remote start returns early and leaves an existing local client in place.
void createLocalClient(bool remote) {
  core::recordCallf("createLocalClient %d", remote ? 1 : 0);
  if (remote) return;
  openMessageTraceFromEnvironment();
  // The assignment destroys the previous client, whose destructor may clear both pointers, so they
  // are set only afterwards.
  createdClient() = std::make_unique<LocalClient>();
  gLocalClient = createdClient().get();
  units::setUnitClientSlots(gLocalClient);
}

}  // namespace flow
