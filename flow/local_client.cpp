#include "flow/local_client.h"

#include <memory>

#include "core/call_trace.h"

namespace flow {

LocalClient* gLocalClient = nullptr;
LocalServer* gLocalServer = nullptr;

namespace {
// The objects game start created. A client shut down stays here until the
// next start replaces it, so nothing deletes an object from inside itself.
std::unique_ptr<LocalClient>& createdClient() {
  static std::unique_ptr<LocalClient> client;
  return client;
}
std::unique_ptr<LocalServer>& createdServer() {
  static std::unique_ptr<LocalServer> server;
  return server;
}
}  // namespace

LocalClient::~LocalClient() {
  if (units::unitClientSlots() == &unitSlots) units::setUnitClientSlots(nullptr);
}

void LocalClient::processClientMessages() {
  core::recordCall("processClientMessages");
  unitSlots.deliver();
}

void LocalClient::shutdownClient() {
  core::recordCall("shutdownClient");
  if (gLocalClient == this) gLocalClient = nullptr;
  if (units::unitClientSlots() == &unitSlots) units::setUnitClientSlots(nullptr);
  unitSlots.clear();
}

void LocalClient::sendValueCommand(uint32_t type, int32_t first, int32_t second) {
  core::recordCallf("sendValueCommand %u %d %d", type, first, second);
}

void LocalClient::sendTwoPointCommand(int32_t itemId, int32_t roomId, const float p[3], const float r[3]) {
  core::recordCallf("sendTwoPointCommand %d %d (%g %g %g) (%g %g %g)", itemId, roomId, p[0], p[1], p[2], r[0], r[1],
                    r[2]);
}

LocalServer::~LocalServer() = default;
void processServerMessages(LocalServer*) { core::recordCall("processServerMessages"); }

void createLocalServer(int32_t flag) {
  core::recordCallf("createLocalServer %d", flag);
  createdServer() = std::make_unique<LocalServer>();
  gLocalServer = createdServer().get();
}

void createLocalClient(bool remote) {
  core::recordCallf("createLocalClient %d", remote ? 1 : 0);
  if (remote) return;
  createdClient() = std::make_unique<LocalClient>();
  gLocalClient = createdClient().get();
  units::setUnitClientSlots(&gLocalClient->unitSlots);
}

void destroyLocalServer() {
  core::recordCall("destroyLocalServer");
  if (createdServer().get() == gLocalServer) createdServer().reset();
  gLocalServer = nullptr;
}

}  // namespace flow
