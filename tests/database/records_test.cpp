// Unit type and spell records: defaults, copies that share no text storage,
// and release.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "database/spell_record.h"
#include "database/unit_type_record.h"
#include "platform/system/utf8.h"

using namespace database;

namespace {

// Checks who owns the storage in a unit type or spell record and which values a new record holds.
// The unit type tests go through kOwnedTexts, a list of pointers to members, so one loop reaches
// the listed texts without naming them. fillTexts gives each of those fields a different text,
// which lets a copy that mixed up two fields show itself, and text() turns a missing text into
// "(none)" so that a null can be compared and printed. Separateness is judged by comparing
// pointers and by releasing the source; content is judged by comparing strings.
std::u16string text(const OwnedText& t) { return t.get() ? std::u16string(t.get()) : u"(none)"; }

// A distinct text for each owned field of a record.
void fillTexts(UnitTypeRecord& record, const char16_t* prefix) {
  // The number follows the order of kOwnedTexts: with the prefix "t" the first field gets "t0",
  // the next "t1". SelfCopyKeepsEverything expects "t0" in engineName, so it relies on that field
  // coming first in the list.
  int n = 0;
  for (OwnedText UnitTypeRecord::*field : UnitTypeRecord::kOwnedTexts) {
    (record.*field).assign((std::u16string(prefix) + platform::utf8ToUtf16(std::to_string(n++))).c_str());
  }
}

}  // namespace

TEST(OwnedText, KeepsACopyAndKnowsEmptyFromNone) {
  OwnedText t;
  EXPECT_EQ(t.get(), nullptr);
  // A writable array, so that changing its first letter after the assign shows whether the text
  // still reads from the caller's memory.
  char16_t source[] = u"sword.vis";
  t.assign(source);
  EXPECT_NE(t.get(), source);
  source[0] = u'X';
  EXPECT_EQ(text(t), u"sword.vis");
  // The second argument is a length. With 0 the text exists but is empty, which is a different
  // state from the null that assign(nullptr) leaves.
  t.assign(u"abc", 0);
  ASSERT_NE(t.get(), nullptr) << "an empty text is still a text";
  EXPECT_EQ(text(t), u"");
  t.assign(nullptr);
  EXPECT_EQ(t.get(), nullptr);
  t.assign(u"player.vis");
  // The argument points into the storage being replaced: "player." is seven characters, so +7 is
  // the start of "vis". assign has to copy the new characters before it lets go of the old ones.
  t.assign(t.get() + 7);  // a part of the old text
  EXPECT_EQ(text(t), u"vis");
  // The same overlap from the very start of the text, now with a length of 2 that cuts "vis" to
  // "vi".
  t.assign(t.get(), 2);
  EXPECT_EQ(text(t), u"vi");
}

TEST(UnitTypeRecord, StartsAtItsDefaults) {
  const UnitTypeRecord r;
  EXPECT_EQ(r.id, -1);
  EXPECT_EQ(r.baseunittype, UnitKind::kNone);
  EXPECT_EQ(r.sorttype, SortType::kNone);
  // A set keeps each address once, so a field listed twice among 22 entries would leave only 21.
  std::set<const OwnedText*> texts;
  for (OwnedText UnitTypeRecord::*field : UnitTypeRecord::kOwnedTexts) {
    EXPECT_EQ((r.*field).get(), nullptr);
    texts.insert(&(r.*field));
  }
  EXPECT_EQ(texts.size(), 22u) << "the owned-text list names each text once";
  // A default of all ones has each bit of the mask set. It does not mix with the words of a unit
  // file, because there the first list statement of a block starts again from 0.
  EXPECT_EQ(r.roomtype, 0xFFFFFFFFu);
  EXPECT_EQ(r.areatype, 0xFFFFFFFFu);
  EXPECT_EQ(r.roomorientation, 4u);
  EXPECT_EQ(r.roomposition, 0xFFFFFFFFu);
  EXPECT_EQ(r.roomplacement, 2u);
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.maxmeshcount, 1);
  EXPECT_EQ(r.maxmodelcount, 1);
  // The booleans that start set; every other one starts clear.
  EXPECT_TRUE(r.sharedvisual);
  EXPECT_TRUE(r.hasashadow);
  EXPECT_TRUE(r.collides);
  // This list is kept by hand: a boolean added to the record is not checked until it is added here
  // too.
  const bool clear[] = {r.displayName,
                        r.worldSoundCheck,
                        r.animated,
                        r.dummy,
                        r.lightcaster,
                        r.diffuselightcaster,
                        r.ambientLightcaster,
                        r.alwayscastlight,
                        r.emissiveonly,
                        r.shadowcaster,
                        r.alphablendbutcastsshadow,
                        r.drawwithoutculling,
                        r.nodrop,
                        r.cylindrical,
                        r.lootable,
                        r.magical,
                        r.placeflat,
                        r.canplaceon,
                        r.shelf,
                        r.overlappingobstruction,
                        r.obb,
                        r.animatedOBB,
                        r.hasOpenAnimation,
                        r.explodeOnOpen,
                        r.hasInventory,
                        r.pickupable,
                        r.tumble,
                        r.questParticles};
  for (bool b : clear) EXPECT_FALSE(b);
  EXPECT_EQ(r.light[0], 0.0f);
  EXPECT_EQ(r.light[2], 0.0f);
  EXPECT_EQ(r.light[3], 1.0f);
  EXPECT_EQ(r.lightPosition, 0);
  EXPECT_EQ(r.xpmultiplier, 2.0f);
  EXPECT_EQ(r.cdair, 1.0f);
  EXPECT_EQ(r.cdwater, 1.0f);
  EXPECT_EQ(r.attackspeed, 3);
  EXPECT_EQ(r.dodgedelay, 2.0f);
  EXPECT_EQ(r.idledelay, 2.0f);
  EXPECT_EQ(r.taskdelay, 5.0f);
  EXPECT_EQ(r.attackangle[0], 30.0f);
  EXPECT_EQ(r.attackangle[1], 0.0f);
  EXPECT_EQ(r.hitpoints[0], 0.0f);
  EXPECT_EQ(r.attackrating[2], 0.0f);
  // -1 marks a free slot; the spell statement of a unit file fills the first slot that is still
  // free.
  for (int32_t s : r.spell) EXPECT_EQ(s, -1);
  EXPECT_EQ(r.count, 0);
  // 0.1 has no exact binary form, so the comparison allows a few units in the last place; values
  // such as 2.0 are exact and compare with EXPECT_EQ.
  EXPECT_FLOAT_EQ(r.fillvolume, 0.1f);
  EXPECT_EQ(r.density, 1000.0f);
  for (float s : r.scale) EXPECT_EQ(s, 1.0f);
  // These four ways of moving share one pair of defaults, 50 and 2; the leg values that follow
  // have their own, 1 and 5.
  const float accel[] = {r.flyacceldist, r.skateacceldist, r.slideacceldist, r.swimacceldist};
  const float top[] = {r.flytopspeed, r.skatetopspeed, r.slidetopspeed, r.swimtopspeed};
  for (float a : accel) EXPECT_EQ(a, 50.0f);
  for (float t : top) EXPECT_EQ(t, 2.0f);
  EXPECT_EQ(r.legacceldist, 1.0f);
  EXPECT_EQ(r.legtopspeed, 5.0f);
  EXPECT_EQ(r.health, 0.0f);
  EXPECT_EQ(r.manaRegen, 0.0f);
  EXPECT_EQ(r.damageType, 0);
  for (float h : r.shelfheights) EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(r.contactType, 0);
  EXPECT_FLOAT_EQ(r.bounce, 0.2f);
  EXPECT_FLOAT_EQ(r.arousalLevel, 0.05f);
  EXPECT_FLOAT_EQ(r.noiseSensitivity, 0.1f);
  EXPECT_EQ(r.faction, -1);
  EXPECT_EQ(r.defaultAIBehavior, 0);
  EXPECT_EQ(r.openCloseTime, 2.0f);
  EXPECT_EQ(r.openDirection, 1);
  EXPECT_EQ(r.sockets, 0);
  EXPECT_EQ(r.statStrength, 0);
  EXPECT_EQ(r.statWisdom, 0);
  EXPECT_EQ(r.spawnedUnit, -1);
}

TEST(UnitTypeRecord, CopiesShareNoTextStorage) {
  UnitTypeRecord source;
  source.id = 136;
  source.baseunittype = UnitKind::kPlayer;
  source.level = 7;
  source.spell[1] = 38;
  source.scale[2] = 0.5f;
  source.statWisdom = 200;
  fillTexts(source, u"source");
  source.icon.assign(u"", 0);  // empty: copies as none

  UnitTypeRecord copy;
  fillTexts(copy, u"old");  // replaced texts are freed (the sanitizer build checks)
  copy = source;
  EXPECT_EQ(copy.id, 136);
  EXPECT_EQ(copy.baseunittype, UnitKind::kPlayer);
  EXPECT_EQ(copy.level, 7);
  EXPECT_EQ(copy.spell[1], 38);
  EXPECT_EQ(copy.scale[2], 0.5f);
  EXPECT_EQ(copy.statWisdom, 200);
  // The source held an empty text here and the copy held an old one, so null shows both that the
  // old text went and that empty was turned into none. The loop below skips icon for that reason.
  EXPECT_EQ(copy.icon.get(), nullptr);
  for (OwnedText UnitTypeRecord::*field : UnitTypeRecord::kOwnedTexts) {
    if (field == &UnitTypeRecord::icon) continue;
    ASSERT_NE((copy.*field).get(), nullptr);
    // Both checks are needed: equal strings alone would also pass for two records that hold one
    // pointer, and each of them would then free it.
    EXPECT_NE((copy.*field).get(), (source.*field).get());
    EXPECT_EQ(text(copy.*field), text(source.*field));
  }

  const UnitTypeRecord constructed(source);
  EXPECT_NE(constructed.visual.get(), source.visual.get());
  EXPECT_EQ(text(constructed.visual), text(source.visual));

  // Kept in a string of its own, because the next line frees the text it was read from.
  const std::u16string visual = text(source.visual);
  source.releaseTexts();
  for (OwnedText UnitTypeRecord::*field : UnitTypeRecord::kOwnedTexts) EXPECT_EQ((source.*field).get(), nullptr);
  EXPECT_EQ(source.level, 7) << "release frees texts only";
  // Read after the source let its texts go, so a copy that had borrowed the storage would be
  // reading freed memory here.
  EXPECT_EQ(text(copy.visual), visual);
  EXPECT_EQ(text(constructed.visual), visual);
}

TEST(UnitTypeRecord, SelfCopyKeepsEverything) {
  UnitTypeRecord r;
  fillTexts(r, u"t");
  r.level = 9;
  const char16_t* before = r.engineName.get();
  // The reference makes this a self-assignment without spelling it r = r, which some compilers
  // warn about.
  UnitTypeRecord& same = r;
  r = same;
  // The same address shows that the text was neither freed nor allocated again; an assignment that
  // released its own texts first would have nothing left to copy.
  EXPECT_EQ(r.engineName.get(), before);
  EXPECT_EQ(text(r.engineName), u"t0");
  EXPECT_EQ(r.level, 9);
}

TEST(SpellRecord, StartsAtItsDefaults) {
  const SpellRecord s;
  EXPECT_EQ(s.spellType, -1);
  // A spell's id starts at 0, while a unit type's starts at -1.
  EXPECT_EQ(s.id, 0);
  EXPECT_EQ(s.playerClass, -1);
  EXPECT_EQ(s.minimumLevel, 0);
  EXPECT_EQ(s.name.get(), nullptr);
  EXPECT_EQ(s.description.get(), nullptr);
  EXPECT_EQ(s.visualID, -1);
  EXPECT_EQ(s.spellTrigger, -1);
  EXPECT_EQ(s.spellProp, -1);
  // In this list the arrays decay to plain pointers and lose their length, so the inner loop has
  // to state the 3 itself.
  for (const float* triple : {s.costAndRate, s.rangeAndRate, s.angleAndRate, s.durationAndRate}) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(triple[i], 0.0f);
  }
  EXPECT_EQ(s.castingTime, 0.0f);
  EXPECT_EQ(s.repeatDelay, 0.0f);
  EXPECT_EQ(s.attackRating, 0.0f);
  EXPECT_EQ(s.spawnCount, 1);
  EXPECT_EQ(s.pricemodpercent, 1.0f);
  EXPECT_TRUE(s.effects.empty());

  const EffectDefinition e;
  EXPECT_EQ(e.effectType, -1);
  EXPECT_EQ(e.effectUsage, 0);
  EXPECT_EQ(e.damageType, -1);
  EXPECT_EQ(e.spell, -1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e.valueAndRate[i], 0.0f);
    EXPECT_EQ(e.durationAndRate[i], 0.0f);
  }
  EXPECT_EQ(e.chance, 1.0f);
  EXPECT_FALSE(e.permanent);
  EXPECT_FALSE(e.price);
}

TEST(SpellRecord, CopiesOwnTheirTextsAndEffects) {
  SpellRecord source;
  source.id = 38;
  source.minimumLevel = 3;
  source.name.assign(u"Fire Ball");
  EffectDefinition burn;
  burn.effectType = 18;
  burn.valueAndRate[0] = -10.0f;
  source.effects.push_back(burn);
  source.effects.push_back(EffectDefinition());

  SpellRecord copy;
  // The source has no description, so the assignment must remove this text and not merely skip a
  // field that is null in the source.
  copy.description.assign(u"to be replaced");
  copy = source;
  EXPECT_EQ(copy.id, 38);
  EXPECT_EQ(copy.minimumLevel, 3);
  EXPECT_NE(copy.name.get(), source.name.get());
  EXPECT_EQ(text(copy.name), u"Fire Ball");
  EXPECT_EQ(copy.description.get(), nullptr) << "none stays none";
  ASSERT_EQ(copy.effects.size(), 2u);
  EXPECT_EQ(copy.effects[0].effectType, 18);
  EXPECT_EQ(copy.effects[0].valueAndRate[0], -10.0f);
  copy.effects[0].effectType = 5;
  EXPECT_EQ(source.effects[0].effectType, 18) << "the effect lists are separate";

  source.release();
  EXPECT_EQ(source.name.get(), nullptr);
  EXPECT_TRUE(source.effects.empty());
  // vector::clear keeps the capacity, so 0 here needs more than clear: the storage itself has to
  // be given up.
  EXPECT_EQ(source.effects.capacity(), 0u) << "release gives the list's storage back";
  EXPECT_EQ(source.id, 38);
  EXPECT_EQ(text(copy.name), u"Fire Ball");
  EXPECT_EQ(copy.effects.size(), 2u);
}
