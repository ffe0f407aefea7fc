/*
 * Owns the world's records and built dungeons in one process-wide registry, and creates, finds and
 * frees them. A start fills the lists through readDungeonTxt, later code finds records by name or
 * index, and a reset frees everything but keeps the registry object. Instances and locale
 * descriptions take their ids from two counters that run on across resets. The instance table uses
 * the id as its index, so it can hold empty slots and its loops test for null.
 */
#include "world/registry/dungeon_registry.h"

#include "core/call_trace.h"
#include "core/text_helpers.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/culture_file.h"
#include "world/registry/dungeon_txt.h"
#include "world/registry/locale_description.h"
#include "world/rooms/room_geometry_eviction.h"
#include "world/zones/quest_section.h"
#include "world/zones/room_definition.h"
#include "world/zones/transition_rule.h"

namespace world {

namespace {

uint32_t instanceIdCounter = 0;
uint32_t descriptionIdCounter = 0;

template <class T>
void deleteAll(core::PtrArray<T>& list) {
  // The list holds plain pointers, so the records are deleted first and the array that names them
  // is released after.
  for (uint32_t k = 0; k < list.count; ++k) delete list.items[k];
  core::freeArrayStorage(list);
}

// Records without a name are skipped when `namedOnly` is set.
template <class T>
int32_t findByName(const core::PtrArray<T>& list, const char16_t* name, bool namedOnly) {
  if (!name) return -1;
  for (uint32_t k = 0; k < list.count; ++k) {
    const std::u16string& own = list.items[k]->name;
    // A zone joins its list before its name has been read. Skipping unnamed records keeps such an
    // entry from matching a lookup for an empty name.
    if (namedOnly && own.empty()) continue;
    if (core::equalNoCase(own.c_str(), name)) return static_cast<int32_t>(k);
  }
  return -1;
}

}  // namespace

DungeonDefinition::~DungeonDefinition() { freeDungeonDefinition(*this); }

void freeDungeonDefinition(DungeonDefinition& zone) {
  zone.name.clear();
  zone.fileName.clear();
  zone.displayName.clear();
  core::freeArrayStorage(zone.randomZones);
  freeQuestSections(zone);
  for (uint32_t k = 0; k < zone.roomDefinitions.count; ++k) delete zone.roomDefinitions.items[k];
  core::freeArrayStorage(zone.roomDefinitions);
  freeTransitionRules(zone);
}

CultureRecord::~CultureRecord() = default;

// After clearDungeonRegistry the lists are empty and nothing is left to delete here. Otherwise the
// remaining records are deleted directly, without the clearDungeonInstance and freeDungeonInstance
// calls that clearDungeonInstances makes first.
DungeonRegistry::~DungeonRegistry() {
  for (uint32_t k = 0; k < instances.count; ++k) delete instances.items[k];
  core::freeArrayStorage(instances);
  if (core::HashTableCursor* entry = core::hashTableFirst(descriptions)) {
    for (; entry; entry = core::hashTableNext(descriptions)) {
      delete reinterpret_cast<LocaleDescription*>(entry->iterNode->value);
    }
  }
  core::endHashTableIteration(descriptions);
  deleteAll(locales);
  deleteAll(zones);
  deleteAll(areas);
  deleteAll(cultures);
  deleteAll(startingChoices);
  deleteAll(attractChoices);
}

DungeonInstance* DungeonRegistry::current() const {
  // The sign is tested before the cast, since -1 as an unsigned index would be 4294967295.
  if (currentIndex < 0) return nullptr;
  return core::ptrArrayAt(instances, static_cast<uint32_t>(currentIndex));
}

void DungeonRegistry::releaseAllRenderData(bool forget) {
  core::recordCallf("releaseAllRenderData %d", forget ? 1 : 0);
  for (uint32_t i = 0; i < instances.count; ++i) {
    if (instances.items[i]) instances.items[i]->releaseDungeonRenderData(forget);
  }
}

void releaseAllDungeonUnits() {
  auto& instances = gDungeonRegistry().instances;
  for (uint32_t i = 0; i < instances.count; ++i) {
    if (instances.items[i]) instances.items[i]->releaseDungeonUnits();
  }
}

DungeonRegistry& gDungeonRegistry() {
  // Built at the first call and destroyed at program exit, so a reset has to empty its members
  // rather than replace the object.
  static DungeonRegistry registry;
  return registry;
}

uint32_t nextDungeonInstanceId() { return ++instanceIdCounter; }
uint32_t nextLocaleDescriptionId() { return ++descriptionIdCounter; }

// The table grows by id, not by the number of live instances. The first id is 1, so slot 0 is not
// used; if ids 1 to 3 were freed by a reset, the next instance gets id 4 and goes to index 4.
int32_t storeDungeonInstance(DungeonInstance* instance) {
  const uint32_t id = nextDungeonInstanceId();
  instance->id = id;
  core::setPtrArrayAt(gDungeonRegistry().instances, id, instance);
  return static_cast<int32_t>(id);
}

void startDungeonRegistry() {
  auto& registry = gDungeonRegistry();
  installRoomGeometryEviction();
  core::hashTableClear(registry.descriptions, true);
  // The reset before the start has freed the instances; one left by a start
  // without that reset is freed here rather than dropped.
  clearDungeonInstances();
  // Reading comes last because it appends to the registry's lists. It does not empty them first,
  // so a restart relies on clearDungeonRegistry having removed the earlier records.
  readDungeonTxt();
}

void clearDungeonInstances() {
  auto& registry = gDungeonRegistry();
  // Cleared before the first instance goes, so current() answers null during the teardown instead
  // of giving an instance that is being freed.
  registry.currentIndex = -1;
  for (uint32_t k = 0; k < registry.instances.count; ++k) {
    DungeonInstance* instance = registry.instances.items[k];
    if (instance) {
      instance->clearDungeonInstance();
      instance->freeDungeonInstance();
    }
    delete instance;
    // The table keeps its length until the loop ends. A null here lets code that walks the table
    // while later instances are torn down skip the one just deleted.
    registry.instances.items[k] = nullptr;
  }
  core::freeArrayStorage(registry.instances);
}

void clearLocaleDescriptions() {
  auto& registry = gDungeonRegistry();
  registry.currentDescriptionId = -1;
  // The table carries its own iteration state, so an iteration still open from elsewhere is ended
  // before this one begins.
  core::endHashTableIteration(registry.descriptions);
  if (core::HashTableCursor* entry = core::hashTableFirst(registry.descriptions)) {
    for (; entry; entry = core::hashTableNext(registry.descriptions)) {
      auto* description = reinterpret_cast<LocaleDescription*>(entry->iterNode->value);
      description->name[0] = 0;
      description->displayName[0] = 0;
      delete description;
    }
  }
  core::endHashTableIteration(registry.descriptions);
  // The entries still hold the pointers deleted above. They are removed here so that
  // findLocaleDescription cannot return one of them.
  core::hashTableClear(registry.descriptions, false);
}

void clearDungeonRegistry() {
  auto& registry = gDungeonRegistry();
  clearDungeonInstances();
  clearLocaleDescriptions();
  deleteAll(registry.locales);
  deleteAll(registry.zones);
  deleteAll(registry.areas);
  deleteAll(registry.cultures);
  deleteAll(registry.startingChoices);
  deleteAll(registry.attractChoices);
}

int32_t findZoneIndex(const char16_t* name) { return findByName(gDungeonRegistry().zones, name, true); }
int32_t findLocaleIndex(const char16_t* name) { return findByName(gDungeonRegistry().locales, name, false); }
int32_t findAreaIndex(const char16_t* name) { return findByName(gDungeonRegistry().areas, name, false); }
int32_t findCultureRecordIndex(const char16_t* name) { return findByName(gDungeonRegistry().cultures, name, true); }

// The index comes back whether or not the file could be read.
int32_t findCultureIndex(const char16_t* name) {
  const int32_t index = findCultureRecordIndex(name);
  // The result of the read is not needed for the index. A caller that depends on the file's
  // contents has to look at the record's loaded field.
  if (index >= 0) readCultureFile(*gDungeonRegistry().cultures.items[index]);
  return index;
}

DungeonInstance* dungeonAt(int32_t index) {
  if (index < 0) return nullptr;
  return core::ptrArrayAt(gDungeonRegistry().instances, static_cast<uint32_t>(index));
}

LocaleDescription* findLocaleDescription(uint32_t id) {
  uintptr_t value = 0;
  if (!core::hashTableFind(gDungeonRegistry().descriptions, id, value)) return nullptr;
  return reinterpret_cast<LocaleDescription*>(value);
}

}  // namespace world
