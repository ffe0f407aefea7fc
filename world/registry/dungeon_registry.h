#pragma once
// The dungeon registry: every zone, area, locale and culture that dungeon.txt
// declares, the locale descriptions loaded so far, the dungeon instances
// built so far and which of them is current. The rest of the dungeon world
// finds places through its lookups by name and by index; an index is a
// record's position in its list, and it never changes until the game reset.
#include <cstdint>
#include <string>

#include "core/hash_table.h"
#include "core/ptr_array.h"
#include "world/language/param_value.h"
#include "world/language/style_block.h"

namespace world {

class DungeonInstance;
class LocaleDescription;
// The records a zone's dungeon file fills; they come with its readers.
struct TransitionRule;
class RoomDefinition;
struct QuestSection;

// One "area" statement: a generated area, whose name is also its kind.
struct AreaRecord {
  uint32_t kindFlags = 1;  // areaFromName of the name; 1 until named
  std::u16string name;
  std::u16string levelFile;  // read by the area's level generator
  std::u16string displayName;
};

// One "locale" statement.
struct LocaleRecord {
  std::u16string name;
  std::u16string descriptionFile;
  std::u16string displayName;
};

// One "zone" statement: a hand-made zone and what its dungeon file holds.
struct DungeonDefinition {
  explicit DungeonDefinition(uint32_t index) : zoneIndex(index) {}
  DungeonDefinition(const DungeonDefinition&) = delete;
  DungeonDefinition& operator=(const DungeonDefinition&) = delete;
  ~DungeonDefinition();

  uint32_t zoneIndex;  // the record's own position in the zones list
  std::u16string name;
  std::u16string fileName;  // the dungeon file, also the name its parse messages give
  std::u16string displayName;
  uint8_t loaded = 0;         // the dungeon file was read to its end
  int32_t cultureIndex = -1;  // the culture of the room being built
  // The room definition "startroom" names; none until the file gives one,
  // so that a zone without it fails its first room instead of reading garbage.
  int32_t startRoom = -1;
  core::PtrArray<TransitionRule> transitionRules{16};
  core::PtrArray<RoomDefinition> roomDefinitions{16};
  core::PtrArray<QuestSection> questSections{16};
  core::GrowArray<int32_t> randomZones{16};
};

// Frees what the zone owns; the record itself stays for its owner to delete.
void freeDungeonDefinition(DungeonDefinition& zone);

// One "culture" statement. The culture file's "rooms" section goes to the
// base lists, its "portals" section to the doors block; the file is read at
// the first lookup of the culture by name.
class CultureRecord : public StyleBlock {
 public:
  CultureRecord() = default;
  ~CultureRecord() override;

  std::u16string name;
  std::u16string cultureFile;
  std::u16string displayName;  // empty: none
  uint8_t loaded = 0;          // the culture file was read to its end
  StyleBlock doors;
};

// A text the registry stores: an empty one stores nothing.
inline void setRecordText(std::u16string& field, const char16_t* text) {
  if (text && *text) field = text;
}

struct DungeonRegistry {
  DungeonRegistry() = default;
  DungeonRegistry(const DungeonRegistry&) = delete;
  DungeonRegistry& operator=(const DungeonRegistry&) = delete;
  ~DungeonRegistry();

  int32_t currentIndex = -1;          // of the current instance in the instance table; -1: none
  int32_t currentDescriptionId = -1;  // -1: none
  // Indexed by instance id: the instance with id n is at index n; slots of
  // ids without an instance are null.
  core::PtrArray<DungeonInstance> instances{16};
  core::HashTable descriptions;  // locale description id to LocaleDescription
  core::PtrArray<AreaRecord> areas{16};
  core::PtrArray<LocaleRecord> locales{16};
  core::PtrArray<DungeonDefinition> zones{16};
  core::PtrArray<CultureRecord> cultures{16};
  // Kept with their weights for the game's lifetime; nothing draws from them.
  core::PtrArray<ParamChoice> startingChoices{16};
  core::PtrArray<ParamChoice> attractChoices{16};

  // The current instance, null when there is none.
  DungeonInstance* current() const;
  // Every instance's units and rooms let go of what they hold on the
  // renderer; with forget, rooms drop their geometry slots instead of
  // handing them back.
  void releaseAllRenderData(bool forget);
};

DungeonRegistry& gDungeonRegistry();

// Every instance releases its units but the player's side (the console's
// destroy-all-units message).
void releaseAllDungeonUnits();

// The process-wide id counters: each counts up before use, so the first id
// is 1, and neither is ever reset, not even by a game reset.
uint32_t nextDungeonInstanceId();
uint32_t nextLocaleDescriptionId();

// Takes the next instance id and stores the instance at that index of the
// instance table, which owns it from then on. Returns the id.
int32_t storeDungeonInstance(DungeonInstance* instance);

// Game start: fresh descriptions heads, an emptied instance table (the reset
// before the start has freed the instances), then dungeon.txt.
void startDungeonRegistry();
// Game reset and shutdown: instances, descriptions, locales, zones, areas,
// cultures, then both choice lists; each list ends empty without storage.
void clearDungeonRegistry();
void clearDungeonInstances();
void clearLocaleDescriptions();

// The index of the first record with that name (without regard to case),
// else -1. A zone or culture declared with an empty name never matches.
// findCultureIndex also has the culture's file read before it answers.
int32_t findZoneIndex(const char16_t* name);
int32_t findLocaleIndex(const char16_t* name);
int32_t findAreaIndex(const char16_t* name);
int32_t findCultureIndex(const char16_t* name);
// The same as findCultureIndex without reading the culture file.
int32_t findCultureRecordIndex(const char16_t* name);

// The instance stored at that index of the instance table; null for an empty slot or past its end.
DungeonInstance* dungeonAt(int32_t index);
// Null when no description has that id.
LocaleDescription* findLocaleDescription(uint32_t id);

}  // namespace world
