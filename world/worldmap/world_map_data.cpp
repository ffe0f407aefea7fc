/*
 * Makes up the sites of one world map visit: where each stands, its kind, its reward and its
 * texts. loadWorldMapPickMask has to run first, since it empties the old list and supplies the
 * mask and usable height from which generateRandomWorld draws positions. Each site is finished by
 * buildStoryText before it joins the list, so the checks for repeated kinds and rewards compare it
 * with earlier sites alone. The draws share one random channel, so adding, dropping or reordering
 * one changes what the later ones yield.
 */
#include "world/worldmap/world_map_data.h"

#include <iterator>

#include "core/random_channels.h"

namespace world {

namespace {

constexpr uint32_t kChannel = core::kRandomQuests;
constexpr int32_t kMinSites = 8;
constexpr int32_t kMaxSites = 12;
constexpr int32_t kPositionTries = 100;
constexpr int32_t kKindDraws = 51;
constexpr int32_t kRewardDraws = 50;

constexpr const char16_t* kAdjectiveWords[] = {u"Cursed",   u"Deadly",     u"Deep",  u"Forgotten", u"Haunted",
                                               u"Infernal", u"Mysterious", u"Under", u"Wailing",   u"Whispering"};
constexpr const char16_t* kDungeonNounWords[] = {u"Chamber",   u"Chambers", u"Stronghold", u"Den",   u"Dungeon",
                                                 u"Labyrinth", u"Lair",     u"Maze",       u"Realm", u"Tomb",
                                                 u"Tunnel",    u"Tunnels",  u"Vault",      u"Vaults"};
constexpr const char16_t* kForestNounWords[] = {u"Forest",  u"Glade",  u"Field", u"Coppice", u"Grove",
                                                u"Thicket", u"Weald",  u"Wold",  u"Chase",   u"Bosk",
                                                u"Glen",    u"Valley", u"Dale"};
constexpr const char16_t* kDesertNounWords[] = {u"Oasis", u"Desert", u"Wilderness", u"Wasteland", u"Steppe", u"Basin"};
constexpr const char16_t* kOfPhraseWords[] = {
    u"of Chaos",         u"of Darkness",   u"of Death",      u"of Despair",   u"of Doom",
    u"of Eternal Night", u"of Lost Souls", u"of Nightmares", u"of No Escape", u"of Secrets",
    u"of Shadows",       u"of Suffering",  u"of The Wyrm",   u"of Woe"};
constexpr const char16_t* kVillainWords[] = {u"Monsters", u"Bandits", u"Schismatics", u"Terrible beasts", u"Brigands",
                                             u"Rogues",   u"Undead",  u"Raiders",     u"Evil sorcerers"};
constexpr const char16_t* kTenseWords[] = {u"have been", u"were seen"};
constexpr const char16_t* kDeedWords[] = {u"terrorizing", u"raiding",    u"pillaging",
                                          u"robbing",     u"plundering", u"killing and terrorizing"};
constexpr const char16_t* kVictimWords[] = {u"the countryside", u"local villages in the area", u"farmers in the area",
                                            u"travelers in the area", u"the border lands"};
constexpr const char16_t* kTheftWords[] = {u"stole", u"plundered", u"murdered innocents and stole", u"made off with"};
constexpr const char16_t* kPrizeWords[] = {u"a great treasure", u"a relic",   u"a reliquary",
                                           u"a great hoard",    u"valuables", u"riches"};

// Takes the count from the array's own length, so a word added to a list is drawn without any
// other change.
template <size_t N>
constexpr WordTable tableOf(const char16_t* const (&words)[N]) {
  return {words, static_cast<uint32_t>(N)};
}

// Indexed by WordTableId, so the order here must follow the enum. A table missing from the end
// would still compile and leave an entry with null words and count 0.
constexpr WordTable kTables[kWordTableCount] = {
    tableOf(kAdjectiveWords), tableOf(kDungeonNounWords), tableOf(kForestNounWords), tableOf(kDesertNounWords),
    tableOf(kOfPhraseWords),  tableOf(kVillainWords),     tableOf(kTenseWords),      tableOf(kDeedWords),
    tableOf(kVictimWords),    tableOf(kTheftWords),       tableOf(kPrizeWords)};

const char16_t* drawWord(WordTableId id) {
  const WordTable& t = kTables[id];
  // The upper bound is inclusive, hence count - 1: the 10 adjectives are drawn with 0 to 9.
  return t.words[core::gRandomChannels().randomInt(kChannel, 0, static_cast<int32_t>(t.count) - 1)];
}

}  // namespace

// The colour picks the row and r one of its three kinds. With r = 0.665 a white pixel gives kind
// 11, as 0.665 is past its 0.66, while a green one gives kind 3, as its limit is 0.67.
SiteKindChoice siteKindForDraw(uint32_t pixel, float r) {
  struct Row {
    uint32_t colour;
    int32_t kinds[3];
    float middle;
  };
  static constexpr Row kRows[] = {
      {kPickWhite, {7, 10, 11}, 0.66f}, {kPickGreen, {0, 3, 4}, 0.67f}, {kPickYellow, {14, 17, 18}, 0.67f}};
  for (const Row& row : kRows) {
    if (row.colour != pixel) continue;
    if (r < 0.33f) return {row.kinds[0], u"raskodungeon"};
    if (r < row.middle) return {row.kinds[1], u"raskoforest"};
    return {row.kinds[2], u"raskoforest"};
  }
  return {-1, u""};
}

namespace {

// Has to accept the same colours as the rows of siteKindForDraw; a colour accepted here without a
// row there would end the position search on a pixel that yields kind -1.
bool isSiteLand(uint32_t pixel) { return pixel == kPickWhite || pixel == kPickGreen || pixel == kPickYellow; }

// The limits are running totals in rising order, and the first one above the draw wins: 0.6 passes
// 0.3 and 0.5 and stops at 0.75, group 433. Each chance is the gap to the limit before, so group
// 432 has 0.2. The closing 2.0 catches whatever is left of a uniform draw.
constexpr RewardChoice kRewards[] = {
    {0.3f, 431, u"A great treasure"},          {0.5f, 432, u"A legendary ring"},
    {0.75f, 433, u"A weapon of great power"},  {0.9f, 434, u"A powerful book of magic"},
    {0.95f, 435, u"The gift of self mastery"}, {2.0f, 436, u"The prowess of great talent"}};

template <class Same>
bool anyListed(const WorldMapData& data, Same same) {
  for (const auto& other : data.sites)
    if (same(*other)) return true;
  return false;
}

// Kinds not named here, -1 among them, fall to the forest nouns, in line with the default of
// siteKindDescription.
WordTableId nounTableFor(int32_t siteKind) {
  if (siteKind == 0 || siteKind == 7 || siteKind == 14) return kDungeonNouns;
  if (siteKind == 17 || siteKind == 18) return kDesertNouns;
  return kForestNouns;
}

}  // namespace

// The reference points into the constant table, so buildStoryText can hold its address across
// draws.
const RewardChoice& rewardForDraw(float r) {
  for (const RewardChoice& reward : kRewards)
    if (r < reward.below) return reward;
  return kRewards[std::size(kRewards) - 1];
}

// Checks the id for outside callers; drawWord indexes the tables directly and relies on being
// given a real table's id.
WordTable wordTable(WordTableId id) { return id < kWordTableCount ? kTables[id] : WordTable{nullptr, 0}; }

WorldMapData& gWorldMapData() {
  static WorldMapData data;
  return data;
}

const char16_t* siteKindDescription(int32_t siteKind) {
  switch (siteKind) {
    case 0: return u"A dungeon";
    case 7: return u"An icy dungeon";
    case 14: return u"A dungeon under the desert";
    case 3: return u"An old forest";
    case 4: return u"A forest and the dungeons below";
    case 10: return u"A snowy forest";
    case 11: return u"A snowy forest and the dungeons below";
    case 17: return u"The desert wastes";
    case 18: return u"In the desert wastes and below their shifting sands";
    default: return u"A old forest";
  }
}

void loadWorldMapPickMask(WorldMapData& data) {
  // The records go with the count: a count reset alone would lose them. The
  // chosen index goes too, or it would name a site of the new world.
  data.sites.clear();
  data.chosenSite = -1;
  // The pixels double as the loaded mark: later visits keep the mask and the usable height worked
  // out with it.
  if (data.pickMask.pixels) return;
  loadImageMap(data.pickMask, kEntityImage, kWorldMapPickMaskName);
  // A mask 512 high gives 512 x 0.66796875 = 342 usable rows.
  data.usableHeight = static_cast<int32_t>(static_cast<float>(data.pickMask.height) * kWorldMapUsableFraction);
}

// Appends without clearing, so sites already listed stay and count as taken kinds and rewards.
void generateRandomWorld(WorldMapData& data) {
  auto& random = core::gRandomChannels();
  const int32_t count = random.randomInt(kChannel, kMinSites, kMaxSites);
  const int32_t width = data.pickMask.width;
  for (int32_t i = 0; i < count; ++i) {
    auto site = std::make_unique<WorldSite>();
    int32_t x = -1, y = -1;
    uint32_t pixel = 0;
    for (int32_t attempt = 0; attempt < kPositionTries; ++attempt) {
      // The margins keep sites off the edges: on a 512 x 512 mask x runs from 20 to 479 and y from
      // 65 to 322.
      x = random.randomInt(kChannel, 20, width - 33);
      y = random.randomInt(kChannel, 65, data.usableHeight - 20);
      // Signs are tested before the casts, as a negative coordinate would turn into a huge
      // unsigned one.
      pixel = x >= 0 && y >= 0 ? imageMapPixel(data.pickMask, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) : 0;
      // Leaves x, y and pixel at the accepted point. After 100 misses they hold the last point
      // tried, whose colour then gives kind -1 and an empty zone.
      if (isSiteLand(pixel)) break;
    }
    // Only a missing mask draws x below 0: no site can stand there.
    if (x < 0) continue;
    site->x = x;
    site->y = y;
    // v is a fraction of the usable height and not of the whole mask, to match the part the
    // picture shows: y = 171 of 342 gives 0.5.
    site->u = width > 0 ? static_cast<float>(x) / static_cast<float>(width) : 0.0f;
    site->v = data.usableHeight > 0 ? static_cast<float>(y) / static_cast<float>(data.usableHeight) : 0.0f;
    SiteKindChoice choice{};
    // Redraws while an earlier site has the same kind. One colour offers three kinds and all
    // colours together nine, so repeats can't always be avoided; the cap ends the search and the
    // last draw stands.
    for (int32_t draw = 0; draw < kKindDraws; ++draw) {
      choice = siteKindForDraw(pixel, random.randomUniform(kChannel));
      if (!anyListed(data, [&](const WorldSite& s) { return s.siteKind == choice.kind; })) break;
    }
    // The kind must be set before the texts are built, because the noun table and the location
    // line depend on it.
    site->siteKind = choice.kind;
    site->zoneKind = choice.zone;
    buildStoryText(data, *site);
    // Listed last: were the site in the list while its reward is drawn, its own entry would take
    // part in the repeat check.
    data.sites.push_back(std::move(site));
  }
}

void buildStoryText(WorldMapData& data, WorldSite& site) {
  auto& random = core::gRandomChannels();
  site.state = kSiteTextsMade;
  const RewardChoice* reward = nullptr;
  // There are six reward groups, so once all are taken this runs through its 50 draws and keeps
  // the last. The loop runs at least once, which leaves the pointer set.
  for (int32_t draw = 0; draw < kRewardDraws; ++draw) {
    reward = &rewardForDraw(random.randomUniform(kChannel));
    if (!anyListed(data, [&](const WorldSite& s) { return s.rewardGroup == reward->group; })) break;
  }
  site.rewardGroup = reward->group;
  site.goalText = reward->goal;

  // Each word is drawn in a statement of its own, because the operands of one long + chain may be
  // evaluated in any order and the draws would no longer come in a fixed sequence.
  const std::u16string adjective = drawWord(kAdjectives);
  const std::u16string noun = drawWord(nounTableFor(site.siteKind));
  const std::u16string of = drawWord(kOfPhrases);
  site.placeName = adjective + u" " + noun + u" " + of;
  site.locationText = std::u16string(u"Location : ") + siteKindDescription(site.siteKind);

  const std::u16string villain = drawWord(kVillains);
  const std::u16string tense = drawWord(kTenses);
  const std::u16string deed = drawWord(kDeeds);
  const std::u16string victim = drawWord(kVictims);
  const std::u16string theft = drawWord(kThefts);
  const std::u16string prize = drawWord(kPrizes);
  // Reads, for example, "Bandits were seen raiding local villages in the area.", then on a new
  // line "They stole a relic."
  site.storyText = villain + u" " + tense + u" " + deed + u" " + victim + u".\nThey " + theft + u" " + prize + u".";
}

}  // namespace world
