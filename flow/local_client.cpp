#include "flow/local_client.h"

#include "core/call_trace.h"

namespace flow {

LocalClient* gLocalClient = nullptr;
LocalServer* gLocalServer = nullptr;

LocalClient::~LocalClient() = default;
void LocalClient::processClientMessages() { core::recordCall("processClientMessages"); }

LocalServer::~LocalServer() = default;
void processServerMessages(LocalServer*) { core::recordCall("processServerMessages"); }

}  // namespace flow
