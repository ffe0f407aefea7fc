#pragma once
// The in-process client and server of a local game. Messages land with game
// flow; until then the client records what it sends and processes nothing,
// except the unit requests: its unit slots answer them at the next pump.
#include <cstdint>

#include "units/loopback_unit_client.h"

namespace flow {

class LocalClient {
 public:
  virtual ~LocalClient();
  // Applies every received message.
  virtual void processClientMessages();
  // Clears the client pointer and empties the sent and received messages.
  void shutdownClient();
  // A message with two payload words (104: the player's count of engaging enemies).
  void sendValueCommand(uint32_t type, int32_t first, int32_t second);
  // Drops an item into a room at the point with the rotation.
  void sendTwoPointCommand(int32_t itemId, int32_t roomId, const float point[3], const float rotation[3]);

  // The unit creation and deletion slots, installed for the unit table while
  // the client exists.
  units::LoopbackUnitClient unitSlots;
};

class LocalServer {
 public:
  virtual ~LocalServer();
};

// Processes the server's queue once.
void processServerMessages(LocalServer* server);

// Game start: the server (its flag from the configuration) and the client.
// With remote set no client is created.
void createLocalServer(int32_t flag);
void createLocalClient(bool remote);
// Clears the server pointer and deletes the server.
void destroyLocalServer();

extern LocalClient* gLocalClient;  // null before a game starts
extern LocalServer* gLocalServer;

}  // namespace flow
