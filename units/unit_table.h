#pragma once
// The unit table: every unit by its id. Units are asked for through the
// local client and exist once the client has processed the answer; they are
// released by id and destroyed only when the pending deletions are flushed,
// once a frame. An id at or beyond the count, or an empty slot, names no
// unit; the count is the table's length, not the number of live units.
#include <cstdint>

#include "core/id_array.h"
#include "core/ptr_array.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_spawn_record.h"

namespace units {

inline constexpr int32_t kQuestReadyMarkerType = 413;
inline constexpr int32_t kQuestActiveMarkerType = 414;
inline constexpr int32_t kQuestCompletedMarkerType = 415;

class UnitTable {
 public:
  UnitTable() = default;
  ~UnitTable();
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;

  uint32_t count() const { return units.count; }
  Unit* unitAt(int32_t id) const;

  // Asks for a unit; it exists after the next message pump. Reason 6 goes
  // as a placed request arriving with reason 0, every other reason as the
  // full request. A type id outside 0..444 or without a record is refused
  // with a log line. The result is the client's.
  int32_t requestCreateUnit(uint8_t secondNoUpdate, uint8_t unidentified, int32_t level, int32_t unitTypeId,
                            int32_t dungeonIndex, int32_t roomIndex, uint8_t firstNoUpdate,
                            const core::Vector3* position, uint8_t settle, const core::Vector3* rotation,
                            const core::Vector3* scale, uint8_t placementMode, int32_t reason, int32_t holderId,
                            int32_t creatorId, const core::Vector3* velocity, const core::Vector3* goalPoint,
                            const core::Vector3* extraVector, int32_t targetId, float targetX, float targetY,
                            float targetZ, int32_t spellId, int32_t spellLevel, int32_t placementId,
                            uint32_t stackCount, int32_t affix1, int32_t affix2, int32_t affix3, int32_t affix4,
                            int32_t affix5, int32_t affix6, int32_t affix7);
  // The same request with its values in a spawn record (the unidentified
  // flag as the negated identified flag).
  int32_t requestCreateUnit(const UnitSpawnRecord& values, int32_t reason, uint8_t firstNoUpdate = 0,
                            uint8_t secondNoUpdate = 0);
  // A unit of a room being built, in the current dungeon.
  int32_t requestCreateRoomUnit(int32_t unitTypeId, int32_t roomIndex, uint8_t noUpdate, const float link[6],
                                int32_t linkRoomId, int32_t linkPortalId);
  // A player unit in the current dungeon.
  int32_t requestPlaceUnit(int32_t level, uint8_t localPlayer, int32_t unitTypeId, int32_t roomIndex,
                           const float position[3], uint8_t settle, const float rotation[3], const float scale[3],
                           uint32_t placementMode);

  // The client's message processor: the last message of a creation group arrived.
  void createUnitFromMessage(const CreationRecord& record);

  void setQuestMarkerUnit(int32_t reason, int32_t id);
  // The marker's id; -1, and a request for it, until it exists.
  int32_t questReadyMarker() { return questMarker(0); }
  int32_t questActiveMarker() { return questMarker(1); }
  int32_t questCompletedMarker() { return questMarker(2); }

  // Asks for the unit's deletion; the caller's id becomes -1.
  void releaseUnit(int32_t& id);
  // An existing unit's id joins the pending deletions; others are ignored.
  void queueUnitDeletion(int32_t id);
  // Destroys every pending unit, last queued first.
  void flushUnitDeletions(bool silent);
  // Destroys one unit; true also when the id names none.
  bool deleteUnitNow(int32_t id, bool silent);
  // A unit not pending deletion, without holder, in a room.
  bool isUnitFreeInRoom(int32_t id) const;
  // Releases every unit outside the player slots that is vermin or an actor.
  void releaseAiUnits();
  // Releases the units of every dungeon instance but the player's side.
  void pruneWorldUnits();
  // Game reset: the markers released, every pending and remaining unit
  // destroyed without notice, the storage freed. The id counter keeps counting.
  void clearUnitTable();

  // Stores a unit the table then owns under an id no creation has taken
  // yet; later creations take ids above it.
  void storeUnit(uint32_t id, Unit* unit);
  bool isPendingDeletion(int32_t id) const;

  core::PtrArray<Unit> units{16};
  core::IdArray pending{16};
  int32_t questMarkers[3] = {kNoUnit, kNoUnit, kNoUnit};

 private:
  int32_t questMarker(int32_t which);
  void flushPending(bool silent);
  // Steps 1 to 5 of a deletion: everything but the others' forgetting.
  void destroyUnit(int32_t id, bool silent);
  bool tearingDown_ = false;
};

// The program-wide id counter: the id of the latest creation, 0 before the first.
int32_t lastUnitId();

// Takes the source's core record and animation state field by field; the
// unit keeps its own id, sound set, resources and storage.
void copyUnitFrom(Unit& unit, const Unit& source);

// The game start hook of the table: nothing to do.
void startUnitTable();
// The game reset of the table.
void clearUnitTable();

UnitTable& gUnitTable();
// Lets the world reach the table's units (done on the table's first use).
void installTableWorldUnits();
// Lets the renderer find the texture of the player's model: the game
// client's player unit (through the world's seams) in the table, and its
// visual's texture (done on the table's first use).
void installPlayerBodySource();

}  // namespace units
