#pragma once
// The world map's random world: the pick mask that says where a site may
// stand, and the 8 to 12 sites of one visit with their kinds, rewards and
// generated texts. Every draw is on the Quests channel.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/images/image_map.h"

namespace world {

inline constexpr char16_t kWorldMapPickMaskName[] = u"worldmap_pick.tga";
// The part of the mask's height the map picture shows.
inline constexpr float kWorldMapUsableFraction = 0.66796875f;

// Pick-mask colours of land where a site may stand.
inline constexpr uint32_t kPickWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kPickGreen = 0xFF00FF00u;
inline constexpr uint32_t kPickYellow = 0xFFFFFF00u;

inline constexpr int32_t kSiteTextsMade = 2;

struct WorldSite {
  int32_t x = -1, y = -1;
  float u = -1.0f, v = -1.0f;
  std::u16string placeName;
  std::u16string locationText;
  std::u16string storyText;
  std::u16string goalText;
  int32_t state = -1;
  int32_t rewardGroup = -1;  // loot category group 431..436
  int32_t siteKind = -1;     // 0, 3, 4, 7, 10, 11, 14, 17 or 18
  std::u16string zoneKind;   // "raskodungeon" or "raskoforest"; at most 256 characters
};

struct WorldMapData {
  ImageMap pickMask;
  int32_t usableHeight = 0;
  int32_t chosenSite = -1;
  std::vector<std::unique_ptr<WorldSite>> sites;

  // Null when no site is chosen or the index names none.
  const WorldSite* chosen() const {
    if (chosenSite < 0 || chosenSite >= static_cast<int32_t>(sites.size())) return nullptr;
    return sites[static_cast<size_t>(chosenSite)].get();
  }
};

WorldMapData& gWorldMapData();

// Drops the sites of the last visit (and the choice among them) and, the
// first time, loads the mask.
void loadWorldMapPickMask(WorldMapData& data);
// Appends 8 to 12 new sites.
void generateRandomWorld(WorldMapData& data);
// The site's reward, goal, place name, location and story texts.
void buildStoryText(WorldMapData& data, WorldSite& site);

// The kind and zone kind a uniform draw gives on a mask pixel; -1 and ""
// on a pixel where no site may stand.
struct SiteKindChoice {
  int32_t kind;
  const char16_t* zone;
};
SiteKindChoice siteKindForDraw(uint32_t pixel, float r);
// The reward group and goal text a uniform draw gives.
struct RewardChoice {
  float below;
  int32_t group;
  const char16_t* goal;
};
const RewardChoice& rewardForDraw(float r);

// The site kind's location description ("A old forest" for none).
const char16_t* siteKindDescription(int32_t siteKind);

// The word tables the texts are drawn from.
struct WordTable {
  const char16_t* const* words;
  uint32_t count;
};
enum WordTableId : uint32_t {
  kAdjectives,
  kDungeonNouns,
  kForestNouns,
  kDesertNouns,
  kOfPhrases,
  kVillains,
  kTenses,
  kDeeds,
  kVictims,
  kThefts,
  kPrizes,
  kWordTableCount
};
WordTable wordTable(WordTableId id);

}  // namespace world
