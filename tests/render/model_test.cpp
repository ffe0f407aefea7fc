// The model interface's tables (slot, animation and event names, the bone
// table), the kind rule by file name, the factory and the slot records of
// the ASCII-scene model, and the bone-box helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "render/ase_model.h"
#include "render/extent_box.h"
#include "render/model.h"
#include "render/model_system.h"

namespace {

using render::AseModel;

// Null becomes the text "(null)", so a lookup that answers null fails its comparison with a
// readable value instead of reading through a null pointer.
std::string narrow(const char16_t* text) { return text ? platform::utf16ToUtf8(text) : "(null)"; }

// Each id goes to both lookups, whose tables are numbered apart: 1 is "Walk" as a slot but "Idle"
// as an animation. An id that a table does not know gives the fallback text, not null. For slots,
// -1 has an entry of its own while -2 falls back.
TEST(ModelNames, SlotAndAnimationNamesByTable) {
  const struct {
    int32_t id;
    const char* slotName;
    const char* animName;
  } cases[] = {
      {-1, "Error!", "undecoded animation"},
      {0, "Idle", "Error!"},
      {1, "Walk", "Idle"},
      {9, "Sword Idle", "Parry"},
      {10, "Sword Walk", "undecoded animation"},
      {29, "SwordShield Idle", "undecoded animation"},
      {36, "SwordShield Parry", "undecoded animation"},
      {37, "undecoded animation", "undecoded animation"},
      {-2, "undecoded animation", "undecoded animation"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(narrow(render::animationSlotName(c.id)), c.slotName) << c.id;
    EXPECT_EQ(narrow(render::animationName(c.id)), c.animName) << c.id;
  }
}

// A keyword is matched without regard to case, but the way back gives the table's own spelling,
// "swordshieldRun". An unknown keyword gives -1 and an unknown id gives null, so callers must
// check both.
TEST(ModelNames, VisKeywordsIgnoreCaseAndEventsStopAtNine) {
  EXPECT_EQ(render::animationSlotFromKeyword(u"SWORDSHIELDWALK"), 30);
  EXPECT_EQ(render::animationSlotFromKeyword(u"crossbowhowl"), 28);
  EXPECT_EQ(render::animationSlotFromKeyword(u"swim"), -1);
  EXPECT_EQ(narrow(render::animationSlotKeyword(31)), "swordshieldRun");
  EXPECT_EQ(render::animationSlotKeyword(37), nullptr);
  EXPECT_EQ(render::animationEventFromName(u"attackhit"), 5);
  EXPECT_EQ(narrow(render::animationEventName(9)), "howl");
  EXPECT_EQ(render::animationEventName(10), nullptr) << "no file names event 10";
}

// Names match without regard to case but must match whole: one trailing space after "bip01 Head"
// already gives -1. Since -1 has the name "BoneError", that id comes back as text, while 36, just
// past the last bone, gives null.
TEST(BoneTable, NamesAndIdsBothWays) {
  const struct {
    const char16_t* name;
    int32_t id;
  } cases[] = {
      {u"BIP01 HEAD", 11}, {u"bip01 Pelvis", 0}, {u"shield", 35}, {u"BIP01 SPINE1", 31},
      {u"BoneError", -1},  {u"bip01 Tail", -1},  {u"", -1},       {u"bip01 Head ", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(render::boneIdFromName(c.name), c.id) << narrow(c.name);
  EXPECT_STREQ(render::boneNameById(20), "bip01 R Hand");
  EXPECT_STREQ(render::boneNameById(-1), "BoneError");
  EXPECT_EQ(render::boneNameById(36), nullptr);
  // A name longer than the 127 bytes compared is cut, so it matches nothing.
  EXPECT_EQ(render::boneIdFromName(std::u16string(200, u'a').c_str()), -1);
}

// A .gr2 ending wins over the mark, so spider_ik.GR2 stays a Granny model. The mark then wins over
// .ase and needs no known extension, as spider_ik.txt shows. It counts as "_ik" or "_IK" but not
// as "_Ik", which leaves chest_Ik.ase an ASCII-scene model. Without its dot, "gr2" is no
// extension.
TEST(ModelKind, ExtensionBeforeTheLeggedMark) {
  const struct {
    const char16_t* name;
    int32_t kind;
  } cases[] = {
      {u"warrior.gr2", render::kGrannyModel}, {u"spider_ik.GR2", render::kGrannyModel},
      {u"spider_IK.ase", render::kIkModel},   {u"spider_ik.txt", render::kIkModel},
      {u"chest.ASE", render::kAseModel},      {u"chest_Ik.ase", render::kAseModel},
      {u"chest.vis", render::kNoModel},       {u"gr2", render::kNoModel},
  };
  for (const auto& c : cases) EXPECT_EQ(render::modelKindForFile(c.name), c.kind) << narrow(c.name);
}

TEST(AnimationSystem, MakesEachKindAndNothingElse) {
  render::AnimationSystem system;
  // Numbers on both sides of the known kinds give null, so the caller has to test the result
  // before using it.
  for (int32_t kind : {-1, 3, 4}) EXPECT_EQ(system.createModel(kind), nullptr) << kind;
  for (int32_t kind : {0, 1}) {
    render::Model* model = system.createModel(kind);
    // The test stops here on null, because the lines below call through the pointer.
    ASSERT_NE(model, nullptr) << kind;
    // Without a mesh the ASCII-scene kind answers black, the skinned kind orange.
    float colour[4] = {};
    EXPECT_FALSE(model->materialColor(colour));
    EXPECT_EQ(colour[0], kind == 1 ? 0.0f : 1.0f) << kind;
    model->deleteModel(1);
  }
  // The legged kind has no mesh file: it answers true, leaves the colour
  // alone and claims every animation at a duration of 1.
  render::Model* legged = system.createModel(render::kIkModel);
  ASSERT_NE(legged, nullptr);
  float colour[4] = {9, 9, 9, 9};
  EXPECT_TRUE(legged->materialColor(colour));
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{9, 9, 9, 9}));
  // The 5 makes the 0 checked below a written answer and not a leftover. One variable serves both
  // counts, so the check cannot tell them apart.
  uint32_t count = 5;
  render::EntityVertex* vertices = nullptr;
  EXPECT_TRUE(legged->loadMeshData(nullptr, &count, &vertices, &count, nullptr, nullptr));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(vertices, nullptr);
  EXPECT_TRUE(legged->hasAnimation(3));
  EXPECT_EQ(legged->animationDuration(3), 1.0f);
  EXPECT_EQ(legged->animationSlotRecord(3), nullptr);
  // It starts at 7 so that the -1 below must have been written by the call.
  render::TextureHandle texture = 7;
  legged->firstMaterialTexture(&texture);
  EXPECT_EQ(texture, -1);
  legged->deleteModel(1);
}

// Releasing must also work before any pose exists, and the shared pointer stays null afterwards.
TEST(AnimationSystem, StartsAndReleasesTheSharedPose) {
  EXPECT_TRUE(render::initModelSystem());
  render::releaseSharedGrannyPose();  // none yet: nothing to free
  EXPECT_EQ(render::gAnimationSystem().sharedLocalPose, nullptr);
}

TEST(AseModelSlots, FreshSlotsAndTheirSetters) {
  AseModel model;
  // This refers to the model's own slot and is no snapshot, so its values are checked before the
  // setters below change them.
  const render::AnimationSlot& fresh = model.slot(4);
  EXPECT_EQ(fresh.loop, 1);
  EXPECT_EQ(fresh.clock, 0.0f);
  EXPECT_EQ(model.animationDuration(4), 1.0f);
  EXPECT_EQ(model.animationMoveDistance(4), 2.5f);
  // An unset marker holds -1 for both fraction and time, so a fraction of 0 remains usable as a
  // real position.
  for (const auto& m : fresh.markers) {
    EXPECT_EQ(m.fraction, -1.0f);
    EXPECT_EQ(m.time, -1.0f);
    EXPECT_EQ(m.fired, 0);
  }
  EXPECT_FALSE(model.hasAnimation(4));

  model.setAnimationFile(4, u"warrior_death.gr2");
  model.setAnimationLoop(4, false);
  // Event 10 is the last index a slot record takes, although the event name table already ends at
  // 9.
  model.setAnimationMarker(4, 10, 0.75f);
  EXPECT_TRUE(model.setAnimationClock(4, 0.5f));
  model.setAnimationMoveDistance(4, 9.0f);  // this kind keeps the default
  EXPECT_TRUE(model.hasAnimation(4));
  EXPECT_EQ(model.slot(4).loop, 0);
  EXPECT_EQ(model.slot(4).clock, 0.5f);
  EXPECT_EQ(model.animationSlotRecord(4)[10].fraction, 0.75f);
  EXPECT_EQ(model.animationMoveDistance(4), 2.5f);
  // The record is the slot's own marker array and not a copy, so the pointer is good only as long
  // as the model lives.
  EXPECT_EQ(model.animationSlotRecord(4), model.slot(4).markers);

  // A long file name keeps 259 units.
  const std::u16string longName(300, u'x');
  model.setAnimationFile(5, longName.c_str());
  // Building the string from the field relies on a terminator after the 259th unit; without one
  // the read would run on past the name.
  EXPECT_EQ(std::u16string(model.slot(5).file), longName.substr(0, 259));
}

// The setters drop a bad slot or event without a word; only the clock setter reports it, by
// returning false. The values passed all differ from the defaults, so a stray write would show.
TEST(AseModelSlots, SlotsOutsideTheRangeAndBadEventsChangeNothing) {
  AseModel model;
  for (int32_t slot : {-1, 37, 100}) {
    model.setAnimationFile(slot, u"x.gr2");
    model.setAnimationLoop(slot, false);
    model.setAnimationMarker(slot, 0, 0.5f);
    EXPECT_FALSE(model.setAnimationClock(slot, 3.0f));
    EXPECT_FALSE(model.hasAnimation(slot)) << slot;
    EXPECT_EQ(model.animationSlotRecord(slot), nullptr) << slot;
  }
  // These lie just outside the valid events 0 to 10.
  for (int32_t event : {-1, 11}) model.setAnimationMarker(2, event, 0.5f);
  // Every slot is looked at, since an unchecked index could land in a neighbour's memory rather
  // than in the slot that was named.
  for (int32_t s = 0; s < render::kAnimationSlotCount; ++s) {
    EXPECT_FALSE(model.hasAnimation(s));
    EXPECT_EQ(model.slot(s).loop, 1);
    EXPECT_EQ(model.slot(s).clock, 0.0f);
    for (const auto& m : model.slot(s).markers) EXPECT_EQ(m.fraction, -1.0f);
  }
}

// Bits 0, 1 and 2 of the corner number choose the maximum on x, y and z. Corner 5 is binary 101,
// so it takes the x maximum 4, the y minimum 2 and the z maximum 6. All six bounds differ, so
// swapped axes would fail.
TEST(BoneBoxes, CornersPerAxisFromMinAndMax) {
  render::BoneBoxDef box;
  const float lo[3] = {-1, 2, -3}, hi[3] = {4, 5, 6};
  render::setBoxCorners(box, lo, hi);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(box.corners[i][0], (i & 1) ? 4.0f : -1.0f) << i;
    EXPECT_EQ(box.corners[i][1], (i & 2) ? 5.0f : 2.0f) << i;
    EXPECT_EQ(box.corners[i][2], (i & 4) ? 6.0f : -3.0f) << i;
  }
}

TEST(BoneBoxes, EmptyModelEmptiesBothLists) {
  render::EmptyModel model;
  render::ExtentBoxList list;
  const float a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
  // Both lists get an entry first, so the zero counts below come from the call and not from lists
  // that were empty all along.
  render::appendExtentBoxFromCorners(list, a, b, 0);
  render::BoneBoxDef def;
  render::BoneBoxList defs;
  // The list holds a pointer to a local variable, so emptying it must drop the pointer without
  // deleting what it points to.
  core::appendToPtrArray(defs, &def);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(model.collectBoneBoxes(identity, &list, &defs));
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(defs.count, 0u);
}

}  // namespace
