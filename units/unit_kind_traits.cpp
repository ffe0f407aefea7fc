/*
 * Maps a base kind to one of a dozen shared, constant trait records. Many kinds point to the same
 * record, so editing one changes them all: kinds 0 to 12 share kWeapon, for example. The lookup
 * hands out a pointer into this static data, which callers read but do not own or free.
 */
#include "units/unit_kind_traits.h"

namespace units {

namespace {

// Values follow the field order of UnitKindProperties, so this one sets pickupable and rigidBody
// only. Reordering the struct would silently change the meaning of these rows.
constexpr UnitKindProperties kWeapon{1, 0, 0, 0, 0, 0, 0, 0, 1, kClassNone};
constexpr UnitKindProperties kItem{1, 1, 0, 0, 0, 0, 0, 0, 1, kClassNone};
constexpr UnitKindProperties kPlayer{0, 1, 1, 0, 1, 1, 1, 0, 0, kClassActor};
constexpr UnitKindProperties kCreature{0, 0, 1, 1, 1, 1, 1, 0, 0, kClassActor};
constexpr UnitKindProperties kVermin{0, 0, 1, 0, 0, 0, 0, 0, 0, kClassVermin};
constexpr UnitKindProperties kCharacter{0, 0, 1, 0, 0, 0, 0, 1, 0, kClassNone};
constexpr UnitKindProperties kShrine{0, 1, 1, 0, 0, 0, 0, 1, 1, kClassNone};
constexpr UnitKindProperties kTrap{0, 0, 1, 1, 1, 0, 1, 1, 1, kClassActor};
constexpr UnitKindProperties kProjectile{0, 0, 1, 0, 0, 0, 0, 0, 1, kClassActor};
constexpr UnitKindProperties kFixture{0, 0, 0, 0, 0, 0, 0, 1, 1, kClassNone};
constexpr UnitKindProperties kBlast{0, 0, 1, 0, 0, 0, 0, 1, 0, kClassActor};
// Differs from kFixture only in being self-propelled.
constexpr UnitKindProperties kMovingFixture{0, 0, 1, 0, 0, 0, 0, 1, 1, kClassNone};

// Indexed by base kind 0..57; kind 30 has no record.
constexpr const UnitKindProperties* kTraits[58] = {
    &kWeapon,        &kWeapon,  &kWeapon,   &kWeapon, &kWeapon,        &kWeapon,     &kWeapon,         // 0-6
    &kWeapon,        &kWeapon,  &kWeapon,   &kWeapon, &kWeapon,        &kWeapon,                       // 7-12
    &kItem,          &kItem,    &kItem,     &kItem,   &kItem,          &kItem,       &kItem,           // 13-19
    &kItem,          &kItem,    &kItem,     &kItem,   &kItem,          &kItem,       &kItem,           // 20-26
    &kItem,          &kItem,    &kItem,     nullptr,  &kItem,          &kItem,       &kItem,           // 27-33
    &kItem,          &kPlayer,  &kCreature, &kVermin, &kCreature,      &kCreature,   &kCharacter,      // 34-40
    &kShrine,        &kShrine,  &kShrine,   &kShrine, &kTrap,          &kProjectile, &kFixture,        // 41-47
    &kFixture,       &kFixture, &kFixture,  &kBlast,  &kMovingFixture, &kFixture,    &kMovingFixture,  // 48-54
    &kMovingFixture, &kFixture, &kFixture,                                                             // 55-57
};

}  // namespace

const UnitKindProperties* unitKindTraits(int32_t baseKind) {
  // The range test must come before the table is indexed; kind 30 passes it and gets its null from
  // the table itself.
  if (baseKind < 0 || baseKind >= 58) return nullptr;
  return kTraits[baseKind];
}

}  // namespace units
