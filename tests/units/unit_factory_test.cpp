// The factory: the class each base kind is built as, the kinds that build
// nothing, and the kinds' own destruction.
#include "units/unit_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/units/unit_world.h"
#include "units/unit_kinds.h"

using units_testing::CountedEffect;
using units_testing::typeOfKind;

namespace {

// Creates units of the base kinds and checks the class each is built as, then destroys some to see
// what goes with them. Creation through the table uses up an id even when the kind builds nothing;
// some tests call createUnitObject directly to get the bare result. Destruction is seen through
// counted effects and through table slots that become empty.
class UnitFactory : public units_testing::UnitWorld {};

// Every base kind 0..57, created through the request path.
TEST_F(UnitFactory, EveryKindArrivesAsItsClass) {
  const char* const expected[58] = {
      "WeaponUnit",
      "WeaponUnit",
      "WeaponUnit",
      "WeaponUnit",
      "WeaponUnit",
      "WeaponUnit",  // 0-5
      nullptr,
      "WeaponUnit",
      "WeaponUnit",
      "WeaponUnit",
      "WeaponUnit",
      "WeaponUnit",  // 6-11
      "WeaponUnit",
      "QuiverUnit",
      "QuiverUnit",
      "WearableUnit",
      "WearableUnit",
      "WearableUnit",  // 12-17
      "WearableUnit",
      "WearableUnit",
      "ItemUnit",
      "ItemUnit",
      "ItemUnit",
      "ItemUnit",  // 18-23
      "ItemUnit",
      "ItemUnit",
      "ItemUnit",
      "ItemUnit",
      "ItemUnit",
      "TreasureUnit",  // 24-29
      nullptr,
      "GoldUnit",
      "ItemUnit",
      nullptr,
      nullptr,
      "PlayerUnit",  // 30-35
      "CreatureUnit",
      "VerminUnit",
      "AnkleBiterUnit",
      "CreatureUnit",
      "CharacterUnit",
      "ShrineUnit",  // 36-41
      "SingleShotShrineUnit",
      "PoolUnit",
      "ForgeUnit",
      "TrapUnit",
      "ProjectileUnit",
      "ContainerUnit",  // 42-47
      "PropUnit",
      "PropUnit",
      "TradeCabinetUnit",
      "BlastUnit",
      "DoorUnit",
      "VerticalDoorUnit",  // 48-53
      "ExplodeUnit",
      "LeverUnit",
      "PropUnit",
      "PropUnit",  // 54-57
  };
  for (int32_t kind = 0; kind < 58; ++kind) {
    SCOPED_TRACE(kind);
    // Read before each creation, so that the step of exactly 1 is checked for kinds that build
    // nothing as well.
    const int32_t before = units::lastUnitId();
    const int32_t id = make(typeOfKind(kind));
    ASSERT_EQ(id, before + 1) << "every creation takes an id";
    const units::Unit* unit = table().unitAt(id);
    if (!expected[kind]) {
      EXPECT_EQ(unit, nullptr) << "a kind without a class leaves its slot empty";
      EXPECT_LT(static_cast<uint32_t>(id), table().count()) << "the slot exists";
      continue;
    }
    ASSERT_NE(unit, nullptr);
    EXPECT_STREQ(unit->className(), expected[kind]);
    EXPECT_EQ(unit->baseKind, kind);
    EXPECT_EQ(unit->spawn.unitTypeId, typeOfKind(kind));
    EXPECT_EQ(unit->unitId, id);
  }
  EXPECT_TRUE(services_.calls.empty()) << "no message for the kinds without a class";
  EXPECT_TRUE(system_.boxes.empty());
}

// The type id decides between two classes within kind 37: 441 to 443 give the dragon, while 440,
// just below that range, stays vermin.
TEST_F(UnitFactory, VerminOfTheDragonTypesAreDragons) {
  for (auto [type, name] : {std::pair{441, "DragonUnit"},
                            {442, "DragonUnit"},
                            {443, "DragonUnit"},
                            {440, "VerminUnit"},
                            {typeOfKind(37), "VerminUnit"}}) {
    // Created outside the table, so the test owns the object and must delete it.
    std::unique_ptr<units::Unit> unit(units::createUnitObject(37, type, 1));
    ASSERT_NE(unit, nullptr);
    EXPECT_STREQ(unit->className(), name) << type;
  }
}

TEST_F(UnitFactory, KindsOutsideTheTableBuildNothing) {
  // Both edges of the table, -1 and 58, the gaps 6, 30, 33 and 34 inside it, and a kind far
  // outside.
  for (int32_t kind : {-1, 6, 30, 33, 34, 58, 1000}) {
    EXPECT_EQ(units::createUnitObject(kind, 1, 1), nullptr) << kind;
  }
  // The same through a creation record: the id is used, the slot stays empty.
  units::CreationRecord record;
  record.extension.baseKind = 60;
  table().createUnitFromMessage(record);
  const int32_t id = units::lastUnitId();
  EXPECT_EQ(table().unitAt(id), nullptr);
  // The failed creation must not block the next one, which takes the following id.
  make(typeOfKind(39));
  EXPECT_EQ(units::lastUnitId(), id + 1);
}

// What a kind owns goes with it, once, when the table destroys it.
TEST_F(UnitFactory, DestroyingAKindReleasesWhatItOwnsOnce) {
  int effects = 0;
  const int32_t shrine = make(typeOfKind(41));
  auto& shrineUnit = static_cast<units::ShrineUnit&>(unit(shrine));
  // Released first, because overwriting the pointer would leave that effect without an owner, and
  // it would not be counted either.
  units::releaseEffectInstance(shrineUnit.particles);  // its own from its creation
  shrineUnit.particles = new CountedEffect(&effects);
  const int32_t dragon = make(441);
  auto& dragonUnit = static_cast<units::DragonUnit&>(unit(dragon));
  EXPECT_FALSE(dragonUnit.hasAttachedEffects()) << "nothing is attached at first";
  dragonUnit.attachedEffect = new CountedEffect(&effects);
  EXPECT_TRUE(dragonUnit.hasAttachedEffects());
  const int32_t prop = make(typeOfKind(48));
  auto& propUnit = static_cast<units::PropUnit&>(unit(prop));
  propUnit.fire = new CountedEffect(&effects);
  propUnit.markers.questParticles = new CountedEffect(&effects);  // the unit's own part

  for (int32_t id : {shrine, dragon, prop}) destroy(id);
  // One from the shrine, one from the dragon and two from the prop, whose fire belongs to the
  // derived part and questParticles to the base part. A missed release would give 3, a double one
  // would exceed 4.
  EXPECT_EQ(effects, 4);
  for (int32_t id : {shrine, dragon, prop}) EXPECT_EQ(table().unitAt(id), nullptr);
}

TEST_F(UnitFactory, ACabinetReleasesItsStock) {
  const int32_t cabinet = make(units_testing::kCabinetType);
  const int32_t wares[2] = {make(typeOfKind(21), units::kReasonMerchantStock, cabinet),
                            make(typeOfKind(25), units::kReasonMerchantStock, cabinet)};
  // A reference into the cabinet, so it may be read only before the cabinet is destroyed.
  auto& stock = static_cast<units::TradeCabinetUnit&>(unit(cabinet)).stock;
  ASSERT_EQ(stock.count, 2u);
  EXPECT_EQ(stock.items[0].itemId, wares[0]);
  EXPECT_EQ(stock.items[1].itemId, wares[1]);

  destroy(cabinet);
  for (int32_t id : wares) EXPECT_NE(table().unitAt(id), nullptr) << "released, not yet deleted";
  // Destroying the cabinet leaves the wares in the table. Their deletion takes two more steps in
  // this order: pump handles what was requested, then the flush empties the slots.
  pump();
  table().flushUnitDeletions(false);
  for (int32_t id : wares) EXPECT_EQ(table().unitAt(id), nullptr);
}

}  // namespace
