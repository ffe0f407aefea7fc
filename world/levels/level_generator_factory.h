#pragma once
// Which level generator builds an area, by the kind flags of its name. Each
// generator kind registers the maker of its generator; a kind whose maker is
// not registered builds nothing, as do the area kinds that have no generator.
#include <cstdint>

namespace world {

struct AreaRecord;
class LevelGenerator;

enum class LevelGeneratorKind : int32_t { kNone, kDungeon, kMine, kCrypt, kOutdoor, kStronghold };

inline constexpr uint32_t kAreaDungeonFlag = 0x2000000;
inline constexpr uint32_t kAreaMineFlag = 0x4000000;
inline constexpr uint32_t kAreaCryptFlag = 0x8000000;
inline constexpr uint32_t kAreaForestFlag = 0x10000000;
inline constexpr uint32_t kAreaVillageFlag = 0x20000000;
inline constexpr uint32_t kAreaStrongholdFlag = 0x400000;

// The kind the flags select, tested in a fixed order: the four generator
// bits, then any area-type bit below the stronghold's (none), then the
// stronghold's.
LevelGeneratorKind levelGeneratorKindOfFlags(uint32_t flags);
// "dungeon", "mine", "crypt", "outdoor", "stronghold" or "none".
const char* levelGeneratorKindName(LevelGeneratorKind kind);

using LevelGeneratorMaker = LevelGenerator* (*)();
// Null takes the kind's maker away again.
void registerLevelGeneratorMaker(LevelGeneratorKind kind, LevelGeneratorMaker maker);

// The generator of the area's kind with its level description read into it
// (whether or not the file could be read); null when the kind builds none.
LevelGenerator* createLevelGenerator(const AreaRecord& area);

}  // namespace world
