/*
 * Turns a locale name or description id into the dungeon the player stands in. A name is resolved
 * to a description id, the description is read if need be, its instance is found or made, and
 * switchToDungeon moves the units into the entry room. The steps share two registry values, the
 * current description id and the current instance index. Both are set before the work that reads
 * them and put back when the entry fails, so a caller sees either a complete change or none.
 */
#include "world/registry/locale_entry.h"

#include <vector>

#include "core/call_trace.h"
#include "core/error_report.h"
#include "core/text_helpers.h"
#include "platform/system/utf8.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/level_generator_factory.h"
#include "world/registry/locale_description.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

// The locale whose entry keeps every other loaded description.
constexpr char16_t kKeepAllLocale[] = u"wizardkeep";

// A negative id means that no description is current. It is tested before the cast, which would
// turn -1 into 4294967295 and look that up.
LocaleDescription* currentDescription() {
  const int32_t id = gDungeonRegistry().currentDescriptionId;
  return id < 0 ? nullptr : findLocaleDescription(static_cast<uint32_t>(id));
}

// The id of the first description in table order with that name, 0 for none.
uint32_t findDescriptionByName(const char16_t* name) {
  core::HashTable& table = gDungeonRegistry().descriptions;
  uint32_t found = 0;
  for (core::HashTableCursor* entry = core::hashTableFirst(table); entry; entry = core::hashTableNext(table)) {
    const auto* description = reinterpret_cast<const LocaleDescription*>(entry->iterNode->value);
    // A description without a name is passed over, so an empty search text cannot match one.
    if (description->name[0] && core::equalNoCase(description->name, name)) {
      found = description->id;
      break;
    }
  }
  // An early stop leaves the one cursor of the table set.
  core::endHashTableIteration(table);
  return found;
}

// Works in two passes: the ids are gathered first and the entries removed afterwards, so that the
// table does not change under its own cursor.
void releaseOtherDescriptions(uint32_t keptId) {
  core::HashTable& table = gDungeonRegistry().descriptions;
  std::vector<uint32_t> released;
  for (core::HashTableCursor* entry = core::hashTableFirst(table); entry; entry = core::hashTableNext(table)) {
    if (entry->iterNode->key != keptId) released.push_back(entry->iterNode->key);
  }
  core::endHashTableIteration(table);
  for (uint32_t id : released) {
    LocaleDescription* description = findLocaleDescription(id);
    description->name[0] = 0;
    description->displayName[0] = 0;
    delete description;
    // The entry still holds the deleted pointer until this call, so no lookup of the id may come
    // between the two.
    core::hashTableRemove(table, id);
  }
}

// Null counts as empty, which lets callers pass the name of a zone or area that was not found.
void copyInstanceName(char16_t* field, const char16_t* text) {
  if (text && *text) core::copyText(field, kInstanceNameSize, text);
}

// The list can hold empty slots, so its length alone does not tell whether a room exists.
bool hasRooms(const DungeonInstance& instance) {
  for (const auto& room : instance.rooms) {
    if (room) return true;
  }
  return false;
}

}  // namespace

void enterLocaleByName(const char16_t* localeName) {
  // Null becomes empty text, which both the recorded call and the test below can read.
  const char16_t* name = localeName ? localeName : u"";
  core::recordCall("enterLocaleByName " + platform::utf16ToUtf8(name));
  // No name (an editor start without a configured locale) asks for nothing.
  if (!*name) return;
  if (const LocaleDescription* current = currentDescription(); current && core::equalNoCase(current->name, name)) {
    return;
  }
  // A description already in the table must be used again: createDungeonInstance looks instances
  // up by description id, so a second description of the same locale would get a second instance.
  if (const uint32_t id = findDescriptionByName(name)) {
    enterLocale(id);
    return;
  }
  const int32_t localeIndex = findLocaleIndex(name);
  if (localeIndex < 0) {
    core::showErrorBox(u"unknown locale '%s'", name);
    return;
  }
  enterLocale(createLocaleDescription(localeIndex));
}

void enterLocale(uint32_t descriptionId) {
  auto& registry = gDungeonRegistry();
  if (static_cast<int32_t>(descriptionId) == registry.currentDescriptionId) return;
  LocaleDescription* description = findLocaleDescription(descriptionId);
  if (!description) return;
  // The result is not looked at. After a read that stopped early, the entry goes on with the
  // indexes read so far.
  if (!description->loaded()) parseDungeonDescription(*description);

  // Kept for the way back, since the new id is already current while the instance is made and
  // switched to.
  const int32_t previousDescription = registry.currentDescriptionId;
  registry.currentDescriptionId = static_cast<int32_t>(descriptionId);
  bool entered = true;
  // The zone wins when both are given: zone 3 with area 5 asks for (3, culture, -1). With neither,
  // no instance is touched and only the current description changes.
  if (description->zoneIndex != -1 || description->areaIndex != -1) {
    const bool zone = description->zoneIndex != -1;
    const int32_t index = createDungeonInstance(zone ? description->zoneIndex : -1, description->cultureIndex,
                                                zone ? -1 : description->areaIndex, descriptionId);
    const DungeonInstance* instance = dungeonAt(index);
    // Asked of areas alone, because setUpDungeonInstance makes a generator only for an area index.
    if (!zone && instance && !instance->levelGenerator) {
      // An instance without a generator could never build a room.
      core::showErrorBox(u"Unable to enter '%s': its area kind has no level generator", description->name);
      entered = false;
    } else {
      entered = switchToDungeon(index) == index;
    }
  }
  if (!entered) {
    registry.currentDescriptionId = previousDescription;
    return;
  }
  // Comes last, because a failed entry goes back to the previous description, which must then
  // still be in the table.
  if (!core::equalNoCase(description->name, kKeepAllLocale)) releaseOtherDescriptions(descriptionId);
}

int32_t createDungeonInstance(int32_t zoneIndex, int32_t cultureIndex, int32_t areaIndex, uint32_t descriptionId) {
  auto& registry = gDungeonRegistry();
  // A match returns the instance as it stands; the zone, culture and area passed in are then
  // ignored.
  for (uint32_t k = 0; k < registry.instances.count; ++k) {
    const DungeonInstance* instance = registry.instances.items[k];
    if (instance && instance->descriptionId == static_cast<int32_t>(descriptionId)) return static_cast<int32_t>(k);
  }
  auto* instance = new DungeonInstance;
  const int32_t id = storeDungeonInstance(instance);
  if (zoneIndex != -1) {
    const DungeonDefinition* zone = core::ptrArrayAt(registry.zones, static_cast<uint32_t>(zoneIndex));
    setUpDungeonInstance(*instance, zoneIndex, zone ? zone->name.c_str() : nullptr,
                         zone ? zone->displayName.c_str() : nullptr, -1);
  } else {
    // An area that is not found is passed on as -1. The instance then gets no generator, and
    // enterLocale reports that instead of switching to it.
    const AreaRecord* area =
        areaIndex >= 0 ? core::ptrArrayAt(registry.areas, static_cast<uint32_t>(areaIndex)) : nullptr;
    setUpDungeonInstance(*instance, -1, area ? area->name.c_str() : nullptr, area ? area->displayName.c_str() : nullptr,
                         area ? areaIndex : -1);
  }
  instance->cultureIndex = cultureIndex;
  instance->descriptionId = static_cast<int32_t>(descriptionId);
  if (const LocaleDescription* description = findLocaleDescription(descriptionId)) {
    instance->localeIndex = description->localeIndex;
  }
  return id;
}

void setUpDungeonInstance(DungeonInstance& instance, int32_t zoneIndex, const char16_t* name,
                          const char16_t* displayName, int32_t areaIndex) {
  // With area index -1 the generator is left alone, not cleared.
  instance.areaIndex = areaIndex;
  if (areaIndex != -1) {
    const AreaRecord* area = core::ptrArrayAt(gDungeonRegistry().areas, static_cast<uint32_t>(areaIndex));
    instance.levelGenerator.reset(area ? createLevelGenerator(*area) : nullptr);
  }
  instance.zoneIndex = zoneIndex;
  copyInstanceName(instance.name, name);
  copyInstanceName(instance.displayName, displayName);
}

int32_t switchToDungeon(int32_t index) {
  auto& registry = gDungeonRegistry();
  if (index == registry.currentIndex) return index;
  DungeonInstance* next = dungeonAt(index);
  // An unknown index gives back the current one, so a caller detects the refusal by comparing the
  // result with what it asked for.
  if (!next) return registry.currentIndex;
  WorldSeams& seams = worldSeams();
  const int32_t previous = registry.currentIndex;

  // Set before the entry room is built, because room code such as finishRoom takes its instance
  // from the registry's current index.
  registry.currentIndex = index;
  const int32_t entryRoom = hasRooms(*next) ? next->entryRoomId : next->entryRoomOfDungeon(previous);
  DungeonInstance* left = dungeonAt(previous);
  if (left && !next->roomAt(entryRoom)) {
    // Nobody moves into a room that is not there: the player stays. Without
    // an instance to stay in there is nobody to move yet, and the builder
    // has said why it built nothing.
    registry.currentIndex = previous;
    core::showErrorBox(u"Unable to enter '%s': its entry room could not be built", next->name);
    return previous;
  }

  if (left) {
    seams.forgetHoverAndSelection();
    WorldUnits& units = worldUnits();
    for (const int32_t unitId : {seams.playerUnitId(), seams.companionUnitId(), seams.pendingItemUnitId()}) {
      // An id of -1 stands for no such unit; an id without a unit behind it is skipped as well.
      if (unitId == -1) continue;
      if (units::Unit* unit = units.unitAt(unitId)) units.moveUnitToDungeon(*unit, unitId, previous, index, entryRoom);
    }
    // The instance being left is made current once more while its render data is released, then
    // the new one takes over for good.
    registry.currentIndex = previous;
    left->releaseDungeonRenderData(false);
    registry.currentIndex = index;
  }
  seams.addHudAnnouncement(next->displayName);
  return index;
}

// Null gives -1, and so does empty text, since instances without a name are passed over.
int32_t findDungeonByName(const char16_t* name) {
  if (!name) return -1;
  const auto& instances = gDungeonRegistry().instances;
  for (uint32_t k = 0; k < instances.count; ++k) {
    const DungeonInstance* instance = instances.items[k];
    if (instance && instance->name[0] && core::equalNoCase(instance->name, name)) return static_cast<int32_t>(k);
  }
  return -1;
}

}  // namespace world
