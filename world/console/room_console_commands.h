#pragma once
// The console commands that set the colours of the room the player is in.
namespace world {

class Room;

void registerRoomConsoleCommands();
// The room of the current dungeon instance that holds the local player's
// unit; null without an instance, a player or its room.
Room* currentPlayerRoom();

}  // namespace world
