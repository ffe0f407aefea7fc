#pragma once
// The in-process client and server of a local game. They land with game
// flow; until then a game has neither and they process nothing.

namespace flow {

class LocalClient {
 public:
  virtual ~LocalClient();
  // Applies every received message.
  virtual void processClientMessages();
};

class LocalServer {
 public:
  virtual ~LocalServer();
};

// Processes the server's queue once.
void processServerMessages(LocalServer* server);

extern LocalClient* gLocalClient;  // null before a game starts
extern LocalServer* gLocalServer;

}  // namespace flow
