#pragma once
// What the AI, movement, builders and drawing ask a room about its portals:
// which one leads where, which is nearest, farthest or best to leave by,
// whether a door blocks it, which the player used last, a random one. Every
// query looks its portals up in the current instance and never answers a
// companion of a wide opening. Centres are those of the side facing the
// room; -1 means none.
#include <cstdint>

#include "core/math_types.h"
#include "world/plan/room_plan.h"

namespace world {

struct Portal;
struct Room;

int32_t portalToRoom(const Room& room, int32_t roomId);
// -1 for no portal or one the room does not list.
int32_t findPortalId(const Room& room, const Portal* portal);
int32_t findPortalByOpening(const Room& room, int32_t wallIndex, int32_t slotIndex, int32_t openingKey);
// The first terrain opening with those keys; null when none.
const WallOpening* findSecondaryOpening(const Room& room, int32_t wallIndex, int32_t slotIndex, int32_t storey);
// Carries a point of the room across the portal into this room (the far
// side's matrix); a portal the room is not on leaves the point alone.
void transformThroughPortal(const Room& room, const Portal& portal, core::Vector3& point);
int32_t portalLastUsedByPlayer(const Room& room);
// Draw from the terrain channel only when there is more than one to pick from.
int32_t pickRandomOpenPortal(const Room& room);
int32_t pickRandomUnvisitedPortal(const Room& room);
bool portalDoorLocked(const Room& room, int32_t portalId);
// Whether a unit may pass now; a closed unlocked door in the way is told to open.
bool tryOpenPortal(const Room& room, int32_t portalId);
// With mode above 1, portals behind locked doors are passed over. The
// winner's centre, raised by lift, goes to outCentre (when given).
int32_t nearestPortal(const Room& room, const core::Vector3& point, core::Vector3* outCentre, int32_t mode,
                      int32_t skippedId, float lift);
int32_t farthestPortal(const Room& room, const core::Vector3& point, core::Vector3* outCentre, int32_t mode);
// The open portal near the first point and far from the second; the search
// ends at a portal within reach of the second point.
int32_t bestPortalTowards(const Room& room, const core::Vector3& first, const core::Vector3& second,
                          core::Vector3* outCentre, float lift);
int32_t countNeighboursOfType(const Room& room, int32_t roomType, int32_t skippedId);
// 1 when the room or one within depth portals (never back through the one
// come by) has the type, else -1.
int32_t roomTypeReachable(const Room& room, int32_t roomType, int32_t depth, int32_t skippedId);

}  // namespace world
