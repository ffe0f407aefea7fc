#pragma once
// The stronghold's room kinds built from several rooms. Each builder puts
// the id of the piece entered from the room left in outRoomId (-1 when it
// builds nothing) and gives the number of rooms it built.
#include <cstdint>

namespace world {

class StrongholdGenerator;
struct Portal;
struct Room;

// Jogs carry the corridor sideways over a cross piece; the left ones (7, 8)
// at the cross piece's first slot, the right ones (9, 10) at its last.
int32_t buildJogCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                         int32_t culture, bool alongX, bool leftFlag);
int32_t buildUTurnCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                           int32_t culture, bool alongX);
int32_t buildTCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                       int32_t culture, bool alongX);
int32_t buildCrossCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                           int32_t culture);
// Closed rings: four corridor pieces, or ten with three flights of stairs.
int32_t buildLoopCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                          int32_t culture);
int32_t buildLoopStairCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft,
                               Portal* portal, int32_t culture, bool upFlag);
// Flights and landings turning down to the next level.
int32_t buildSpiralStair(StrongholdGenerator& gen, int32_t& outRoomId, Room* roomLeft, Portal* portal, int32_t culture);

}  // namespace world
