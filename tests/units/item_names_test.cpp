// Item names from affixes, the unidentified and editor forms, and the
// tooltip's line by kind.
#include "units/item_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/units/inventory_world.h"

namespace {

using units::Unit;
using units_testing::InventoryWorld;

// Compares the exact text that items of chosen affixes, kind and identification produce. The
// fixture registers spells 5 to 11 as affix words, and its helpers run the name and tooltip
// functions on UTF-16 buffers and return UTF-8 for comparison. A switch in the services turns the
// editor context on, which adds text meant for the editor alone.
struct EditorServices : units_testing::InventoryServices {
  bool editor = false;
  bool editorContext() const override { return editor; }
};

class ItemNames : public InventoryWorld {
 protected:
  void SetUp() override {
    InventoryWorld::SetUp();
    // The base set-up installs its own services, so these must be set after it or the editor
    // switch would have no effect.
    units::setUnitServices(&editorServices_);
    for (auto [id, name] : {std::pair{5, u"Sharp"},
                            {6, u"Heavy"},
                            {7, u"Cruel"},
                            {8, u"Old"},
                            {9, u"Grim"},
                            {10, u"Fire"},
                            {11, u"Ice"}}) {
      addSpell(id).name.assign(name);
    }
  }
  std::string name(const Unit& unit) {
    char16_t out[256];
    units::itemName(&unit, out, 256);
    return platform::utf16ToUtf8(out);
  }
  std::string describe(const Unit& unit, bool nameOnly = false) {
    char16_t out[1024];
    units::describeItem(unit, out, 1024, nameOnly);
    return platform::utf16ToUtf8(out);
  }
  Unit& named(int32_t id, int32_t kind, const char16_t* display) {
    Unit& item = loose(id, kind);
    item.displayName = display;
    item.typeName = u"kTestItem";
    return item;
  }
  EditorServices editorServices_;
};

TEST_F(ItemNames, ShortNamesByIdentificationAndSelection) {
  Unit& sword = named(20, kSword, u"Long Sword");
  sword.spawn.affixIds[0] = 5;
  sword.spawn.affixIds[5] = 10;  // suffixes stay out of the short name
  EXPECT_EQ(name(sword), "Sharp Long Sword");
  sword.spawn.identified = 0;
  // The unidentified form uses the general word for the kind, so neither the display name nor the
  // affix gives the item away.
  EXPECT_EQ(name(sword), "Sword (Unidentified)");
  Unit& prop = named(21, 49, u"Barrel");
  prop.flags.selectable = 0;
  EXPECT_EQ(name(prop), "");
  editorServices_.editor = true;
  // The barrel has a name only because of the editor and is marked so. The sword is selectable and
  // gets just the type name added.
  EXPECT_EQ(name(prop), "Barrel (Editor Only) (kTestItem)");
  EXPECT_EQ(name(sword), "Sword (Unidentified) (kTestItem)");
}

TEST_F(ItemNames, LongNamesPutPrefixesAndSuffixesInPlace) {
  struct Case {
    std::vector<std::pair<int, int>> affixes;  // slot 0..6, spell
    const char* expected;
  };
  // Slots 0 to 4 go before the name, with slot 4 ahead of slot 3, so Grim precedes Old. Slots 5
  // and 6 follow it behind a single "Of", whichever of them is set. The space before the line
  // break is part of the text: only a filled slot 6 ends without one.
  const Case cases[] = {
      {{}, "Long Sword \n"},
      {{{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}}, "Sharp Heavy Cruel Grim Old Long Sword \n"},
      {{{5, 10}, {6, 11}}, "Long Sword Of Fire Ice\n"},
      {{{6, 11}}, "Long Sword Of Ice\n"},
      {{{5, 10}}, "Long Sword Of Fire \n"},
      {{{0, 40}}, "Long Sword \n"},  // an affix without a spell record adds nothing
  };
  int32_t id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Unit& sword = named(id++, kSword, u"Long Sword");
    for (auto [slot, spell] : c.affixes) sword.spawn.affixIds[slot] = spell;
    EXPECT_EQ(describe(sword, true), c.expected);
  }
}

TEST_F(ItemNames, EachKindDescribesItself) {
  struct Case {
    int32_t kind;
    int32_t typeId;
    uint32_t stack;
    const char* expected;
  };
  addType(75, 13);
  addType(82, 25);
  addType(83, 25);
  addType(84, 25);
  addType(74, 24);
  // A type of -1 keeps the type the item was made with. The type id matters for some kinds: kind
  // 13 shows the arrow line only as type 75, and the three scrolls of kind 25 differ by type
  // alone. Kind 13 also shows a count of its stack, while kind 26 shows the stack as casts.
  const Case cases[] = {
      {kSword, -1, 0, "Item \nOne-handed Damage :  6 to 10\nSword Class - Fast Attack Speed\n"},
      {2, -1, 0, "Item \nTwo-handed Damage :  6 to 10\nCrossbow Class - Fast Attack Speed\n"},
      {12, -1, 0,
       "Item \nOne-handed Damage :  6 to 10\nThrown Damage :  3 to  3\nThrowing Weapon Class - Fast Attack Speed\n"},
      {16, -1, 0, "Item \nArmor : 12\n"},
      {13, 75, 3, "Item \nArrows Remaining : 3\nCount: 3"},
      {13, -1, 3, "Item \nCount: 3"},
      {24, 74, 0, "Item \nPoints of Health: 30\nPoints of Mana : 20\n"},
      {25, 82, 0, "Item \nIdentifies 1 item\n"},
      {25, 83, 0, "Item \n1 Mastery point\n"},
      {25, 84, 0, "Item \n1 Character point\n"},
      {26, -1, 4, "Item \nCasts Remaining : 4\n"},
      {27, -1, 0, "Item \nPlace in socketed item\n"},
      {29, -1, 0, "Item \n"},
  };
  int32_t id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Unit& item = named(id++, c.kind, u"Item");
    if (c.typeId >= 0) item.spawn.unitTypeId = c.typeId;
    type(item.spawn.unitTypeId).attackspeed = 4;
    item.spawn.level = 3;
    // The second figure is added per level above the first: 4 + 2 * 2 = 8, and a quarter of that
    // either way gives 6 to 10. The thrown attack has no growth and no spread, so it reads 3 to 3.
    item.stats.attack = {4.0f, 2.0f, 0.25f};  // 8 at level 3, a quarter either way
    item.stats.thrownAttack = {3.0f, 0.0f, 0.0f};
    item.current.armour = 12.0f;
    item.stats.health = 30.0f;
    item.stats.mana = 20.0f;
    item.spawn.stackCount = c.stack;
    EXPECT_EQ(describe(item), c.expected);
  }
}

TEST_F(ItemNames, UnidentifiedTooltipsHideTheStatsOutsideTheEditor) {
  Unit& ring = named(20, kRing, u"Ring");
  ring.spawn.identified = 0;
  // The armour line is missing here, and the text ends without a line break. In the editor the
  // same start is followed by the identified tooltip.
  EXPECT_EQ(describe(ring), "Ring <color:1,0,0>Unidentified</color>");
  editorServices_.editor = true;
  ring.current.armour = 2.0f;
  EXPECT_EQ(describe(ring),
            "Ring <color:1,0,0>Unidentified</color><color:0.5,0.5,1>(Editor Only Identified Stats)</color>\n"
            "(unit id 20)Ring \nArmor :  2\n");
}

TEST_F(ItemNames, EffectTextsFollowTheKindLineButNotTheSpecialScrolls) {
  Unit& ring = named(20, kRing, u"Ring");
  core::appendToIdArray(ring.effects.lists[0], effect(5, 3.0f));
  // Only the length is compared, so the test does not depend on the wording of the effect. The
  // scroll below carries the same effect but must match its exact text, which leaves no room for
  // an effect line.
  EXPECT_GT(describe(ring).size(), std::string("Ring \nArmor :  0\n").size());
  addType(82, 25);
  Unit& scroll = named(21, 25, u"Scroll");
  scroll.spawn.unitTypeId = 82;
  core::appendToIdArray(scroll.effects.lists[0], effect(5, 3.0f));
  EXPECT_EQ(describe(scroll), "Scroll \nIdentifies 1 item\n");
}

TEST_F(ItemNames, TheBufferBoundsTheText) {
  Unit& sword = named(20, kSword, u"Long Sword");
  // Six units hold five characters and the terminator, so the text is cut after "Long" and its
  // space.
  char16_t out[6];
  units::describeItem(sword, out, 6, false);
  EXPECT_EQ(platform::utf16ToUtf8(out), "Long ");
}

}  // namespace
