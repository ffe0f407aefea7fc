/*
 * Builds the loot chance tables during static initialization and hands them out read-only by
 * index. Small helpers expand short lists into rows of 13 tier chances, from which the category,
 * item type and affix tables are assembled. Definition order matters: shared rows such as kP must
 * stand above the tables that copy them, since objects in one file are initialized top to bottom.
 * The accessors check no index, so callers must keep within the header's counts.
 */
#include "units/loot_tables.h"

#include <initializer_list>
#include <vector>

namespace units {

namespace {

// The listed leading tiers, then `rest` for every later one.
TierChances tiers(std::initializer_list<float> head, float rest) {
  // The head must hold at most 13 values, the size of the row. For example {0, 0, 0.1f, 0.2f} with
  // rest 0.3f gives 0 in tiers 0 and 1, 0.1 in tier 2, 0.2 in tier 3 and 0.3 in tiers 4 to 12.
  TierChances out{};
  out.fill(rest);
  uint32_t i = 0;
  for (float v : head) out[i++] = v;
  return out;
}
TierChances every(float v) { return tiers({}, v); }

// All 13 tiers are listed, so the rest value fills none. The zeros keep a kP row out of tiers 0
// and 1; kP1 and kP5 differ from it only there.
const TierChances kP = tiers({0, 0, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.1f, 0.1f}, 0.1f);
TierChances withFirstTwo(float v) {
  TierChances out = kP;
  out[0] = out[1] = v;
  return out;
}
const TierChances kP1 = withFirstTwo(0.1f);
const TierChances kP5 = withFirstTwo(0.5f);

std::array<TierChances, kLootCategoryCount> makeCategories() {
  // Each of the 30 categories needs an assignment below, since a row left out stays at 0 in every
  // tier.
  std::array<TierChances, kLootCategoryCount> t{};
  for (uint32_t c : {0u, 1u, 4u, 6u, 7u, 10u, 11u, 12u, 15u, 16u, 18u, 19u}) t[c] = every(0.3f);
  t[2] = tiers({0, 0, 0.1f, 0.2f}, 0.3f);
  t[3] = t[5] = tiers({0, 0}, 0.3f);
  t[8] = tiers({0.3f, 0.3f, 0.1f, 0.2f}, 0.3f);
  t[9] = tiers({0.3f, 0.3f, 0.2f}, 0.3f);
  t[13] = t[14] = tiers({0.8f, 0.8f}, 0.5f);
  t[17] = tiers({0.1f, 0.1f, 0.2f}, 0.3f);
  t[20] = tiers({0.1f, 0.1f, 0.1f, 0.1f}, 0.2f);
  t[21] = t[22] = t[23] = every(0.6f);
  t[24] = tiers({0, 0, 0.2f, 0.3f, 0.4f}, 0.5f);
  t[25] = tiers({0.2f, 0.2f, 0.1f, 0.2f, 0.3f, 0.4f}, 0.5f);
  t[26] = tiers({0.1f, 0.1f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f}, 0.5f);
  t[27] = tiers({0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f}, 0.3f);
  t[28] = tiers({0.3f, 0.3f, 0.1f, 0.1f, 0.2f, 0.2f}, 0.3f);
  t[29] = tiers({0.05f, 0.05f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f}, 0.3f);
  return t;
}

std::array<TierChances, kLootItemTypeCount> makeItemTypes() {
  std::array<TierChances, kLootItemTypeCount> t{};
  // Everything not listed below is 0, 0, then 0.3.
  for (auto& row : t) row = tiers({0, 0}, 0.3f);
  // Both ends are included, so set(79, 82, ...) writes four rows. The calls must follow the
  // default fill, which would otherwise overwrite them.
  auto set = [&t](uint32_t first, uint32_t last, const TierChances& c) {
    for (uint32_t id = first; id <= last; ++id) t[id] = c;
  };
  for (uint32_t id : {0u,  1u,  2u,  7u,  8u,  9u,  17u, 18u, 19u, 29u, 30u, 34u, 35u, 40u,
                      41u, 54u, 59u, 61u, 62u, 66u, 67u, 71u, 72u, 73u, 93u, 97u, 118u})
    t[id] = every(0.3f);
  set(79, 82, every(0.3f));
  set(85, 89, every(0.3f));
  set(99, 101, every(0.3f));
  t[24] = tiers({0}, 0.3f);
  set(44, 46, tiers({0.1f, 0.1f, 0.1f}, 0.3f));
  set(47, 53, tiers({0, 0, 0}, 0.3f));
  t[65] = every(1.0f);
  set(75, 76, tiers({0.6f, 0.6f}, 0.3f));
  set(77, 78, tiers({0.5f, 0.5f}, 0.3f));
  set(108, 117, tiers({0.1f, 0.1f}, 0.3f));
  return t;
}

const std::array<TierChances, kLootCategoryCount> kCategories = makeCategories();
const std::array<TierChances, kLootItemTypeCount> kItemTypes = makeItemTypes();

// A run of affix ids, both ends included, that share one row of chances. makeGroup copies the row,
// so the pointer's target must already be initialized when it runs.
struct GroupPart {
  int32_t first;
  int32_t last;
  const TierChances* chances;
};

// Puts the none row, id -1, first and then one row per id in the order of the parts: {171, 172}
// and {173, 175} give six rows, -1 and 171 to 175.
std::vector<AffixRow> makeGroup(float noneChance, std::initializer_list<GroupPart> parts) {
  std::vector<AffixRow> rows{{-1, every(noneChance)}};
  for (const GroupPart& p : parts)
    for (int32_t id = p.first; id <= p.last; ++id) rows.push_back({id, *p.chances});
  return rows;
}

std::vector<AffixRow> makeG1() {
  std::vector<AffixRow> rows{{-1, every(1.0f)}};
  // Every fourth id from 147 (147, 151, 155, 159, 163, 167) gets 0.1 in tiers 0 and 1; the ids
  // between have 0 there.
  for (int32_t id = 147; id <= 170; ++id) rows.push_back({id, (id - 147) % 4 == 0 && id <= 167 ? kP1 : kP});
  return rows;
}

std::vector<AffixRow> makeG6() {
  std::vector<AffixRow> rows{{-1, every(1.0f)}};
  for (int32_t id = 211; id <= 237; ++id) {
    // Eleven of the 27 ids have a chance in tiers 0 and 1: the four named singly and the run 231
    // to 237.
    const bool p1 = id == 211 || id == 219 || id == 223 || id == 227 || id >= 231;
    rows.push_back({id, p1 ? kP1 : kP});
  }
  return rows;
}

TierChances staffFirst() {
  TierChances c = kP;
  c[0] = c[1] = c[2] = 0.5f;
  return c;
}
TierChances armourSecond() {
  TierChances c = kP;
  c[0] = 0.2f;
  c[1] = 0.5f;
  return c;
}

const TierChances kStaffFirst = staffFirst();
const TierChances kArmourSecond = armourSecond();
const TierChances kWriting258 = tiers({0.3f, 0.3f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.1f}, 0.1f);
const TierChances kWriting259 = tiers({0, 0, 0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.4f}, 0.5f);
const TierChances kHalf = every(0.5f);

// In both groups built with this, the three chances of a tier add up to 1 from tier 2 on, for
// instance 0.5 + 0.2 + 0.3 for potions at tier 6, so an edit to one value upsets that sum unless
// another follows.
std::vector<AffixRow> sizeGroup(TierChances none, TierChances small, TierChances large) {
  return {{-1, none}, {238, small}, {239, large}};
}

// Indexed by the numeric value of AffixGroupId, so the entries must keep the enum's order: kStaff
// is 7 and picks the eighth entry, ids 200 to 210.
const std::vector<AffixRow> kGroups[] = {
    makeG1(),
    makeGroup(1.0f, {{171, 172, &kP5}, {173, 175, &kP}}),
    makeGroup(1.0f, {{252, 257, &kP}}),
    makeGroup(1.0f, {{240, 240, &kP5}, {241, 242, &kP}}),
    makeGroup(1.0f, {{243, 244, &kP5}, {245, 246, &kP}}),
    makeG6(),
    makeGroup(1.0f, {{176, 177, &kP5}, {178, 181, &kP}}),
    makeGroup(1.0f, {{200, 201, &kStaffFirst}, {202, 210, &kP}}),
    makeGroup(1.0f, {{182, 184, &kP5}, {185, 185, &kArmourSecond}, {186, 189, &kP}}),
    makeGroup(1.0f, {{190, 193, &kP5}, {194, 196, &kP}}),
    makeGroup(1.0f, {{190, 193, &kP5}, {194, 199, &kP}}),
    makeGroup(1.0f, {{247, 248, &kP5}, {249, 251, &kP}}),
    makeGroup(0.5f, {{258, 258, &kWriting258}, {259, 259, &kWriting259}}),
    makeGroup(0.5f, {{260, 264, &kHalf}}),
    makeGroup(0.5f, {{265, 270, &kHalf}}),
    makeGroup(0.5f, {{277, 283, &kHalf}}),
    sizeGroup(tiers({0.1f, 0.1f, 0.2f, 0.3f, 0.6f, 0.6f, 0.5f, 0.5f, 0.4f, 0.35f, 0.25f, 0.15f}, 0.15f),
              tiers({1, 1, 0.8f, 0.7f, 0.3f, 0.2f, 0.2f, 0.1f, 0.1f}, 0.05f),
              tiers({0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}, 0.8f)),
    sizeGroup(tiers({0.1f, 0.1f, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.4f, 0.6f, 0.35f, 0.25f, 0.15f}, 0.15f),
              tiers({1, 1, 1, 0.9f, 0.8f, 0.7f, 0.5f, 0.4f, 0.1f, 0.25f, 0.2f}, 0.05f),
              tiers({0, 0, 0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.55f}, 0.8f)),
};

// The row position is the drop source kind. Leaving out a row at the end would still compile and
// give that kind all zeros.
constexpr DropSourceRow kDropSources[kDropSourceKindCount] = {
    {{1, 0.6f, 0.2f, 0.05f, 0}, 1, 2, 3},
    {{1, 0, 0.2f, 0.05f, 0.05f}, 0, 0, 3},
    {{1, 0.6f, 0.2f, 0.05f, 0.05f}, 2, 4, 5},
    {{1, 0.6f, 0.2f, 0.05f, 0.05f}, 2, 2, 3},
    {{1, 0.8f, 0.2f, 0.05f, 0.05f}, 2, 2, 3},
    {{0.5f, 0.8f, 0.3f, 0.05f, 0.05f}, 2, 4, 5},
    {{0, 0, 0, 0, 0}, 0, 0, 5},
    {{1, 0.5f, 0.4f, 0.8f, 0.7f}, 4, 5, 7},
    {{1, 0.5f, 0.2f, 0.05f, 0.01f}, 1, 2, 3},
    {{1, 0.5f, 0.2f, 0.05f, 0.05f}, 1, 2, 3},
    {{1, 0.5f, 0.2f, 0.05f, 0.1f}, 1, 4, 4},
    {{0.8f, 0.8f, 0.1f, 0.05f, 0.05f}, 4, 7, 7},
    {{0, 0, 0, 0.2f, 0.8f}, 8, 13, 7},
    {{0, 0, 0, 0.2f, 0.8f}, 8, 17, 7},
};

}  // namespace

const TierChances& lootCategoryChances(uint32_t category) { return kCategories[category]; }
const TierChances& lootItemTypeChances(uint32_t unitTypeId) { return kItemTypes[unitTypeId]; }

AffixGroup affixGroup(AffixGroupId id) {
  // The pointer handed out stays valid after the call because the vectors in kGroups are const and
  // never resized. The count for kPotionSize is 3, none row included.
  const std::vector<AffixRow>& rows = kGroups[static_cast<uint32_t>(id)];
  return {rows.data(), static_cast<uint32_t>(rows.size())};
}

const DropSourceRow& dropSourceRow(uint32_t kind) { return kDropSources[kind]; }

}  // namespace units
