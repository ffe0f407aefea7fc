#pragma once
// A "quest" section of a dungeon file: the words the game flow builds its
// quest texts from, kept by the zone until the game reset. The records
// belong to the game flow; the world only fills them.
#include <cstdint>
#include <string>
#include <vector>

namespace world {

struct DungeonDefinition;

// A word and what it names: a zone index or a unit type id, -1 until set.
struct QuestNamedWord {
  std::u16string word;
  int32_t index = -1;
};

struct QuestDescription {
  uint8_t noDescription = 0;
  std::vector<QuestNamedWord> subjects;  // each names a zone
  std::vector<std::u16string> verbs;
  std::vector<std::u16string> objects;
  std::vector<std::u16string> prepositions;
};

// A "quest" block of the section.
struct QuestPhrase {
  uint8_t noQuest = 0;
  std::vector<std::u16string> verbs;
  std::vector<QuestNamedWord> objects;  // each names a unit type
  std::vector<std::u16string> prepositions;
};

struct QuestCaveat {
  uint8_t noCaveat = 0;
  std::vector<std::u16string> verbs;
  std::vector<QuestNamedWord> objects;  // each names a unit type
};

struct QuestSection {
  std::u16string name;      // empty: none
  int32_t instigator = -1;  // a unit type id
  std::vector<QuestDescription> descriptions;
  std::vector<QuestPhrase> phrases;
  std::vector<QuestCaveat> caveats;
};

// The subject names the zone of that name (-1 when none has it).
void setQuestDungeon(QuestNamedWord& subject, const char16_t* zoneName);
// The instigator is the unit type of that name; false, and -1 stored, when
// no unit type has it.
bool setQuestInstigator(QuestSection& quest, const char16_t* unitName);
// The same for an object of a phrase or a caveat.
bool setQuestSubjectType(QuestNamedWord& object, const char16_t* unitName);

// Deletes the zone's quest sections; the list is empty again.
void freeQuestSections(DungeonDefinition& zone);

}  // namespace world
