/*
 * Turns the names read in a quest section into zone indices and unit type ids, and frees a zone's
 * sections. An unknown unit name is stored as -1.
 */
#include "world/zones/quest_section.h"

#include "database/dbase.h"
#include "world/registry/dungeon_registry.h"

namespace world {

namespace {

int32_t unitTypeIdOf(const char16_t* name) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeByName(name);
  return type ? type->id : -1;
}

}  // namespace

void setQuestDungeon(QuestNamedWord& subject, const char16_t* zoneName) { subject.index = findZoneIndex(zoneName); }

bool setQuestInstigator(QuestSection& quest, const char16_t* unitName) {
  quest.instigator = unitTypeIdOf(unitName);
  return quest.instigator != -1;
}

bool setQuestSubjectType(QuestNamedWord& object, const char16_t* unitName) {
  object.index = unitTypeIdOf(unitName);
  return object.index != -1;
}

void freeQuestSections(DungeonDefinition& zone) {
  // The array holds raw pointers, so the records are deleted before the storage that lists them.
  for (uint32_t k = 0; k < zone.questSections.count; ++k) delete zone.questSections.items[k];
  core::freeArrayStorage(zone.questSections);
}

}  // namespace world
