/*
 * Owns the units and carries out their creation and deletion, with a unit's id as its index in the
 * units array. Requests are handed to the client slots as messages, and createUnitFromMessage
 * later builds the unit under a fresh id. Deletion is delayed too: releaseUnit sends a message or
 * queues the id, and a flush destroys the queued units, then has the survivors drop the deleted
 * ids unless it is silent. Code holding an id should look it up through unitAt each time, since
 * the unit may be gone.
 */
#include "units/unit_table.h"

#include <algorithm>
#include <vector>

#include "core/call_trace.h"
#include "core/log.h"
#include "database/dbase.h"
#include "units/unit_client_slots.h"
#include "units/unit_factory.h"
#include "units/unit_kinds.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "world/instances/dungeon_instance.h"

namespace units {

namespace {

int32_t gUnitIdCounter = 0;  // never reset: ids are unique for the whole run

constexpr int32_t kLastUnitTypeId = 444;

world::DungeonInstance* dungeonAt(int32_t index) { return world::dungeonAt(index); }

// Gives null and writes a log line for an id outside 0 to 444 or without a record, so a request
// for it stops before any message is sent.
const database::UnitTypeRecord* checkedUnitType(int32_t unitTypeId) {
  const database::UnitTypeRecord* type =
      unitTypeId >= 0 && unitTypeId <= kLastUnitTypeId ? database::gDatabase().unitTypeById(unitTypeId) : nullptr;
  if (!type) {
    auto& log = core::gLog();
    log.selectLog(0);
    log.logWrite(u"requestCreateUnit: no unit type %ld, nothing created", unitTypeId);
  }
  return type;
}

core::Vector3 valueOr(const core::Vector3* v, core::Vector3 fallback) { return v ? *v : fallback; }

}  // namespace

// At program exit nothing is notified: the units simply go.
UnitTable::~UnitTable() {
  // With this set, releaseUnit just resets the caller's id, so unit destructors that release other
  // units send and queue nothing.
  tearingDown_ = true;
  for (uint32_t i = 0; i < units.count; ++i) {
    Unit* unit = units.items[i];
    // The slot is emptied before the delete, so a lookup made during destruction doesn't find the
    // dying unit.
    units.items[i] = nullptr;
    delete unit;
  }
}

Unit* UnitTable::unitAt(int32_t id) const {
  // The test comes before the cast, which would turn a negative id into a huge index.
  if (id < 0) return nullptr;
  return core::ptrArrayAt(units, static_cast<uint32_t>(id));
}

// The counter moves past a stored id, so no later creation takes it again.
void UnitTable::storeUnit(uint32_t id, Unit* unit) {
  core::setPtrArrayAt(units, id, unit);
  // Creation increments before it uses the counter, so storing id 7 while the counter is 5 makes
  // the next created unit number 8.
  if (static_cast<int64_t>(id) > gUnitIdCounter) gUnitIdCounter = static_cast<int32_t>(id);
}

bool UnitTable::isPendingDeletion(int32_t id) const {
  for (uint32_t i = 0; i < pending.count; ++i) {
    if (pending.items[i] == id) return true;
  }
  return false;
}

int32_t UnitTable::requestCreateUnit(uint8_t secondNoUpdate, uint8_t unidentified, int32_t level, int32_t unitTypeId,
                                     int32_t dungeonIndex, int32_t roomIndex, uint8_t firstNoUpdate,
                                     const core::Vector3* position, uint8_t settle, const core::Vector3* rotation,
                                     const core::Vector3* scale, uint8_t placementMode, int32_t reason,
                                     int32_t holderId, int32_t creatorId, const core::Vector3* velocity,
                                     const core::Vector3* goalPoint, const core::Vector3* extraVector, int32_t targetId,
                                     float targetX, float targetY, float targetZ, int32_t spellId, int32_t spellLevel,
                                     int32_t placementId, uint32_t stackCount, int32_t affix1, int32_t affix2,
                                     int32_t affix3, int32_t affix4, int32_t affix5, int32_t affix6, int32_t affix7) {
  UnitSpawnRecord v;
  // The parameter has the opposite sense of the record's field.
  v.identified = unidentified ? 0 : 1;
  v.level = level;
  v.unitTypeId = unitTypeId;
  v.dungeonIndex = dungeonIndex;
  v.roomIndex = roomIndex;
  v.position = valueOr(position, {0.0f, 0.0f, 0.0f});
  v.settle = settle;
  v.rotation = valueOr(rotation, {0.0f, 0.0f, 0.0f});
  // A missing scale means full size, while the other missing vectors become zero.
  v.scale = valueOr(scale, {1.0f, 1.0f, 1.0f});
  v.placementMode = placementMode;
  v.holderId = holderId;
  v.creatorId = creatorId;
  v.velocity = valueOr(velocity, {0.0f, 0.0f, 0.0f});
  v.goalPoint = valueOr(goalPoint, {0.0f, 0.0f, 0.0f});
  v.extraVector = valueOr(extraVector, {0.0f, 0.0f, 0.0f});
  v.targetUnitId = targetId;
  v.targetPoint = {targetX, targetY, targetZ};
  v.spellId = spellId;
  v.spellLevel = spellLevel;
  v.placementId = placementId;
  v.stackCount = stackCount;
  const int32_t affixes[7] = {affix1, affix2, affix3, affix4, affix5, affix6, affix7};
  std::copy(std::begin(affixes), std::end(affixes), v.affixIds);
  // The two overloads take the no-update flags in different places: here secondNoUpdate is the
  // first parameter, there it follows firstNoUpdate. Both are uint8_t, so the compiler won't
  // notice a swap.
  return requestCreateUnit(v, reason, firstNoUpdate, secondNoUpdate);
}

// Sends a message and creates nothing itself, so no unit can be expected in the table on return.
// The result is 0 if the type is unknown or there is no client.
int32_t UnitTable::requestCreateUnit(const UnitSpawnRecord& values, int32_t reason, uint8_t firstNoUpdate,
                                     uint8_t secondNoUpdate) {
  const database::UnitTypeRecord* type = checkedUnitType(values.unitTypeId);
  UnitClientSlots* client = unitClientSlots();
  if (!type || !client) return 0;
  const int32_t baseKind = static_cast<int32_t>(type->baseunittype);
  if (reason == kReasonRoomBuilding) {
    // Room building uses a shorter message with type, place and orientation. Level, holder,
    // target, affixes and the other values of the record don't travel with it, and the reason is
    // sent as kReasonPlain.
    return client->sendCreateRequestAt(baseKind, values.unitTypeId, values.dungeonIndex, values.roomIndex,
                                       secondNoUpdate, firstNoUpdate, values.position, values.settle, values.rotation,
                                       values.scale, values.placementMode, kReasonPlain);
  }
  CreationRecord record;
  record.spawn = values;
  record.extension.baseKind = baseKind;
  record.extension.reason = reason;
  record.extension.firstNoUpdate = firstNoUpdate;
  record.extension.secondNoUpdate = secondNoUpdate;
  return client->sendCreateRequestFull(record);
}

int32_t UnitTable::requestCreateRoomUnit(int32_t unitTypeId, int32_t roomIndex, uint8_t noUpdate, const float link[6],
                                         int32_t linkRoomId, int32_t linkPortalId) {
  const database::UnitTypeRecord* type = checkedUnitType(unitTypeId);
  UnitClientSlots* client = unitClientSlots();
  if (!type || !client) return 0;
  return client->sendCreateRequest(static_cast<int32_t>(type->baseunittype), unitTypeId,
                                   world::gDungeonRegistry().currentIndex, roomIndex, noUpdate, link, linkRoomId,
                                   linkPortalId);
}

int32_t UnitTable::requestPlaceUnit(int32_t level, uint8_t localPlayer, int32_t unitTypeId, int32_t roomIndex,
                                    const float position[3], uint8_t settle, const float rotation[3],
                                    const float scale[3], uint32_t placementMode) {
  // The three arrays are read here before the client is checked, so none of them may be null.
  core::recordCallf("requestPlaceUnit %d %d %d %d (%g %g %g) %d (%g %g %g) (%g %g %g) %u", level, localPlayer,
                    unitTypeId, roomIndex, position[0], position[1], position[2], settle, rotation[0], rotation[1],
                    rotation[2], scale[0], scale[1], scale[2], placementMode);
  UnitClientSlots* client = unitClientSlots();
  if (!client) return 0;
  // The base kind is always the player's, and the type id is passed on without the check that the
  // other requests make.
  return client->sendUnitCreation(kPlayerKind, unitTypeId, level, world::gDungeonRegistry().currentIndex, roomIndex,
                                  localPlayer, {position[0], position[1], position[2]}, settle,
                                  {rotation[0], rotation[1], rotation[2]}, {scale[0], scale[1], scale[2]},
                                  placementMode);
}

void UnitTable::createUnitFromMessage(const CreationRecord& record) {
  const UnitSpawnRecord& spawn = record.spawn;
  const CreationExtension& ext = record.extension;
  // Room -1 means that the unit stands in no room, for example a carried item, so it isn't added
  // to a dungeon.
  world::DungeonInstance* instance = spawn.roomIndex != -1 ? dungeonAt(spawn.dungeonIndex) : nullptr;
  // The id is used up even if no unit can be made; its slot then holds null.
  const int32_t id = ++gUnitIdCounter;
  // A type gone from the database makes no unit: nothing may use one half-built.
  const bool typeExists = database::gDatabase().unitTypeById(spawn.unitTypeId) != nullptr;
  Unit* unit = typeExists ? createUnitObject(ext.baseKind, spawn.unitTypeId, id) : nullptr;
  // Stored before initUnit runs, so that code called during the set-up can already find the unit
  // by its id.
  core::setPtrArrayAt(units, static_cast<uint32_t>(id), unit);
  if (!unit) return;
  UnitServices& services = unitServices();

  // Players take their own path and return early: the player slot is added before initUnit, and
  // the creation reason is not looked at.
  if (ext.playerFlag) {
    services.addPlayerUnitSlot(id);
    unit->initUnit(record);
    if (instance) instance->addUnitToDungeon(id, unit, spawn.roomIndex);
    if (ext.localPlayerFlag) services.setUpPlayerUnit(id);
    return;
  }

  unit->initUnit(record);
  if (instance) instance->addUnitToDungeon(id, unit, spawn.roomIndex);
  // Either flag is enough to suppress this first AI update.
  if (!ext.firstNoUpdate && !ext.secondNoUpdate) updateUnitAi(unit);

  // A holder released before the creation arrived leaves the unit as created.
  Unit* holder = unitAt(spawn.holderId);
  switch (ext.reason) {
    case kReasonQuestReady:
    case kReasonQuestActive:
    case kReasonQuestCompleted: setQuestMarkerUnit(ext.reason, id); break;
    case kReasonCompassNeedle: services.noteHudUnit(id); break;
    case kReasonAlerted:
      unit->ai.alertnessLevel = 1.0f;
      unit->ai.targetSeen = 1;
      break;
    case kReasonIntoInventory:
    case kReasonPoisonFind:
    case kReasonDeathEssenceFind:
      // The holder id in the record just names the destination here. It is cleared first, so the
      // unit stays unheld if that holder is gone.
      unit->spawn.holderId = kNoUnit;
      if (!holder) break;
      addItemToInventory(holder, id);
      if (ext.reason == kReasonPoisonFind) {
        services.addMessage(u"You find <color:1,0,0>poison</color> in this plant");
      } else if (ext.reason == kReasonDeathEssenceFind) {
        services.addMessage(u"You find <color:1,0,0>essence of death</color> on this body");
      }
      break;
    case kReasonCopy:
      // For a copy the holder id names the unit to copy from. The second test stops a unit from
      // being copied onto itself.
      if (holder && holder != unit) copyUnitFrom(*unit, *holder);
      break;
    case kReasonPet: services.setPetUnit(id); break;
    case kReasonMerchantStock:
      // The cast below is unchecked, so the base kind has to prove that the holder is a trade
      // cabinet.
      if (holder && holder->baseKind == static_cast<int32_t>(database::UnitKind::kTradeCabinet)) {
        addStockItem(static_cast<TradeCabinetUnit*>(holder), id);
      }
      break;
    default: break;
  }
}

void UnitTable::setQuestMarkerUnit(int32_t reason, int32_t id) {
  // The three quest reasons must stay consecutive, as the offset from kReasonQuestReady is the
  // index into questMarkers.
  if (reason >= kReasonQuestReady && reason <= kReasonQuestCompleted) questMarkers[reason - kReasonQuestReady] = id;
}

int32_t UnitTable::questMarker(int32_t which) {
  // An empty slot triggers a request, and createUnitFromMessage fills the slot through
  // setQuestMarkerUnit. Until then the call can return kNoUnit, so callers must cope with that.
  // The argument picks slot, unit type and reason alike, so it must be a valid index.
  if (questMarkers[which] == kNoUnit) {
    UnitSpawnRecord v;
    v.unitTypeId = kQuestReadyMarkerType + which;
    v.placementMode = 1;
    requestCreateUnit(v, kReasonQuestReady + which);
  }
  return questMarkers[which];
}

// Asks for the deletion and resets the caller's id in each case, even when nothing is sent. The
// unit itself stays in the table until the deletion is carried out. During shutdown the id goes
// straight into the queue instead of a message.
void UnitTable::releaseUnit(int32_t& id) {
  core::recordCallf("releaseUnit %d", id);
  if (!tearingDown_ && unitAt(id)) {
    if (unitServices().shuttingDown()) {
      queueUnitDeletion(id);
    } else if (UnitClientSlots* client = unitClientSlots()) {
      client->sendPairCommand(kMsgDeleteUnit, world::gDungeonRegistry().currentIndex, id);
    }
  }
  id = kNoUnit;
}

void UnitTable::queueUnitDeletion(int32_t id) {
  // An id may be queued twice without harm, because destroyUnit returns at once when the unit is
  // already gone.
  if (unitAt(id)) core::appendToIdArray(pending, id);
}

void UnitTable::flushUnitDeletions(bool silent) {
  core::recordCallf("flushUnitDeletions %d", silent ? 1 : 0);
  flushPending(silent);
}

void UnitTable::flushPending(bool silent) {
  // Units released by the deletions themselves join the end and wait. The
  // survivors forget the deleted ids in one pass at the end, each unit
  // visited once for all of them.
  std::vector<uint8_t> deleted;
  bool any = false;
  // Walking down from the old end keeps ids added during the loop out of this pass.
  for (uint32_t i = pending.count; i-- > 0;) {
    const int32_t id = pending.items[i];
    if (!silent && unitAt(id)) {
      // The vector is indexed by id and grows to the highest one: deleting 3 and 7 leaves eight
      // entries with two of them set.
      if (deleted.size() <= static_cast<size_t>(id)) deleted.resize(static_cast<size_t>(id) + 1, 0);
      deleted[static_cast<size_t>(id)] = 1;
      any = true;
    }
    // The id leaves the queue after the destruction, so isPendingDeletion still says yes while the
    // unit is being taken apart.
    destroyUnit(id, silent);
    core::removeIdArrayAt(pending, i);
  }
  // A silent flush never sets this, so the survivors aren't told and keep the deleted ids.
  if (!any) return;
  for (uint32_t i = 0; i < units.count; ++i) {
    if (Unit* other = units.items[i]) other->forgetUnits(deleted);
  }
}

void UnitTable::destroyUnit(int32_t id, bool silent) {
  Unit* unit = unitAt(id);
  if (!unit) return;
  // A silent destruction leaves the room and dungeon lists alone. The services drop their
  // references in both cases.
  if (!silent) {
    unit->detachUnitFromRoom();
    if (world::DungeonInstance* instance = dungeonAt(unit->spawn.dungeonIndex)) {
      instance->removeUnitFromDungeon(id);
      std::erase(instance->activeUnitIds, id);
    }
  }
  unitServices().forgetUnitReferences(id);
  // Emptied before the delete, so the destructor can't reach its own unit through the table.
  units.items[id] = nullptr;
  delete unit;
}

// Skips the queue and destroys at once, then visits the remaining units for this one id. For many
// units the queue is cheaper, as a flush makes one pass for all. An id that is still queued is
// skipped by the later flush.
bool UnitTable::deleteUnitNow(int32_t id, bool silent) {
  if (!unitAt(id)) return true;
  destroyUnit(id, silent);
  if (!silent) {
    for (uint32_t i = 0; i < units.count; ++i) {
      if (Unit* other = units.items[i]) other->forgetUnit(id);
    }
  }
  return true;
}

bool UnitTable::isUnitFreeInRoom(int32_t id) const {
  const Unit* unit = unitAt(id);
  // A unit waiting for deletion is still in the table with its room set, so the queue has to be
  // asked separately.
  return unit && !isPendingDeletion(id) && unit->spawn.holderId == kNoUnit && unit->spawn.roomIndex != -1;
}

void UnitTable::releaseAiUnits() {
  for (uint32_t i = 0; i < units.count; ++i) {
    const Unit* unit = units.items[i];
    if (!unit || unitServices().isPlayerSlot(static_cast<int32_t>(i))) continue;
    if (unit->unitClass == kClassVermin || unit->unitClass == kClassActor) {
      // releaseUnit overwrites its argument with kNoUnit, so it gets a copy and the loop index
      // stays intact.
      int32_t id = static_cast<int32_t>(i);
      releaseUnit(id);
    }
  }
}

void UnitTable::pruneWorldUnits() { world::releaseAllDungeonUnits(); }

void UnitTable::clearUnitTable() {
  core::recordCall("clearUnitTable");
  for (int32_t& marker : questMarkers) {
    if (unitAt(marker)) releaseUnit(marker);
    // Also resets a marker whose unit is already gone, which the line above leaves alone.
    marker = kNoUnit;
  }
  // Units nobody released (a unit in no dungeon, an item whose deletion
  // message is still on its way) would be lost with the storage: they are
  // destroyed too, and whatever they release in turn with them.
  for (;;) {
    while (pending.count) flushPending(true);
    // What is left in the table is queued and flushed on the next turn. The loop ends when a full
    // scan finds nothing, and the storage may be freed only then.
    bool any = false;
    for (uint32_t i = 0; i < units.count; ++i) {
      if (units.items[i]) {
        core::appendToIdArray(pending, static_cast<int32_t>(i));
        any = true;
      }
    }
    if (!any) break;
  }
  core::freeArrayStorage(pending);
  core::freeArrayStorage(units);
}

int32_t lastUnitId() { return gUnitIdCounter; }

// Makes unit a double of source in place while it keeps its own id and audible set. The
// containers, gold, gems, textures and visual are not shared, since each of them may belong to one
// unit only.
void copyUnitFrom(Unit& unit, const Unit& source) {
  const int32_t ownId = unit.unitId;
  const int32_t ownAudibleSet = unit.audibleSetId;
  unit.worldMatrix = source.worldMatrix;
  unit.rotationMatrix = source.rotationMatrix;
  unit.pivotMatrix = source.pivotMatrix;
  unit.baseKind = source.baseKind;
  unit.spawn = source.spawn;
  unit.motion = source.motion;
  unit.ai = source.ai;
  unit.flags = source.flags;
  unit.stats = source.stats;
  unit.refs = source.refs;
  unit.lighting = source.lighting;
  unit.lifeState = source.lifeState;
  unit.unitClass = source.unitClass;
  unit.selectedMark = source.selectedMark;
  unit.skills = source.skills;
  // Counted handles and the gems are the source's own: the copy holds none
  // until it acquires its own.
  render::releaseTexture(&unit.item.iconTexture);
  render::releaseTexture(&unit.item.wearTexture);
  unit.item = source.item;
  unit.item.iconTexture = render::kNoTexture;
  unit.item.wearTexture = render::kNoTexture;
  for (int32_t& gem : unit.item.sockets) gem = kNoUnit;
  for (EmbeddedSpellRecord& record : unit.spellRecords) {
    record.name.clear();
    core::freeArrayStorage(record.effects);
  }
  // The animation state's values, but a visual of its own, loaded again by
  // the resource pass.
  releaseVisual(unit.animation.visual);
  render::releaseTexture(&unit.animation.texture);
  unit.animation = source.animation;
  // The assignment brought in the source's pointer and texture. Clearing them keeps the two units
  // from releasing the same ones.
  unit.animation.visual = nullptr;
  unit.animation.visualLoaded = 0;
  unit.animation.texture = render::kNoTexture;

  // Builds the matrix anew from the copied rotation, position and scale.
  buildUnitWorldMatrix(unit, unit.worldMatrix, unit.spawn.rotation, unit.spawn.position, unit.spawn.scale);
  unit.unitId = ownId;
  unit.audibleSetId = ownAudibleSet;
  unit.cursorTarget = 0;
  unit.gold = 0;
  // Without this the unit could list items that it held before the copy. The arrays keep their
  // storage, just the counts go to zero.
  for (core::IdArray& container : unit.containers) container.count = 0;
}

// The world's rooms are furnished through the table's answers, so they go in
// before the first room is built.
void startUnitTable() {
  core::recordCall("startUnitTable");
  // The call is made for its side effect: the first use builds the table and installs the sources.
  gUnitTable();
}

void clearUnitTable() { gUnitTable().clearUnitTable(); }

UnitTable& gUnitTable() {
  // The world and the renderer reach their units through the table from its first use on.
  static UnitTable table = [] {
    // This runs once, inside the first call. Neither install function may call gUnitTable, as the
    // table is still being initialised at that point.
    installTableWorldUnits();
    installPlayerBodySource();
    return UnitTable();
  }();
  return table;
}

}  // namespace units
