// Extent boxes and their lists, and the effect instances of the visual
// manager: kinds, ids, release in place and re-initialisation.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "platform/system/utf8.h"
#include "render/extent_box.h"
#include "render/visual_manager.h"
#include "tests/support/headless_world.h"

namespace {

using render::ExtentBox;
using render::ExtentBoxList;

// Lists the minimum corner and then the maximum, so a failed comparison prints all six numbers.
std::vector<float> boxOf(const ExtentBox& b) { return {b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2]}; }

// A box is dropped when its minimum exceeds its maximum on any axis; the first three rows break x,
// y and z in turn. Equal corners are allowed, so a box that is a single point stays.
TEST(ExtentBoxes, InvertedBoxesAreDroppedFlatOnesKept) {
  ExtentBoxList list;
  const struct {
    ExtentBox box;
    bool kept;
  } cases[] = {
      {{{1, 0, 0}, {0, 1, 1}, 0}, false}, {{{0, 2, 0}, {1, 1, 1}, 0}, false},   {{{0, 0, 5}, {1, 1, 4.9f}, 0}, false},
      {{{2, 2, 2}, {2, 2, 2}, 7}, true},  {{{-1, -1, -1}, {1, 1, 1}, 3}, true},
  };
  uint32_t expected = 0;
  for (const auto& c : cases) {
    render::appendExtentBox(list, c.box);
    expected += c.kept ? 1 : 0;
    // Checked after each append, so a failure points to the row that was wrongly kept or dropped.
    EXPECT_EQ(list.count, expected);
  }
  ASSERT_NE(render::extentBoxAt(list, 0), nullptr);
  // The first box kept sits at index 0, so the dropped ones left no gaps. Asking for the index
  // equal to the count gives null.
  EXPECT_EQ(render::extentBoxAt(list, 0)->tag, 7);
  EXPECT_EQ(render::extentBoxAt(list, 2), nullptr);
}

TEST(ExtentBoxes, CornersSortedPerAxisWithTheTag) {
  ExtentBoxList list;
  const float p[3] = {1, 2, 3}, q[3] = {0, 5, -1};
  render::appendExtentBoxFromCorners(list, p, q, 12);
  ASSERT_EQ(list.count, 1u);
  // The corners are mixed on purpose: p is larger in x and z, q in y. Sorting each axis by itself
  // gives 0 to 1, 2 to 5 and -1 to 3. Without that the box would be inverted and dropped.
  EXPECT_EQ(boxOf(list.items[0]), (std::vector<float>{0, 2, -1, 1, 5, 3}));
  EXPECT_EQ(list.items[0].tag, 12);
}

TEST(ExtentBoxes, GrowsPastSixteenInOrderAndAssignsACopy) {
  ExtentBoxList list;
  for (int i = 0; i < 40; ++i) {
    // The tag repeats the index, so order and contents can be checked after the storage has moved.
    const ExtentBox b{{float(i), 0, 0}, {float(i) + 1, 1, 1}, i};
    render::appendExtentBox(list, b);
  }
  ASSERT_EQ(list.count, 40u);
  // Forty boxes need three steps: 16, 32, 48.
  EXPECT_EQ(list.capacity, 48u) << "grown by 16 boxes at a time";
  for (int i = 0; i < 40; ++i) EXPECT_EQ(list.items[i].tag, i);

  ExtentBoxList copy;
  const ExtentBox stale{{9, 9, 9}, {9, 9, 9}, 99};
  // Gives the target a box beforehand, to show that assigning replaces the contents and does not
  // append to them.
  render::appendExtentBox(copy, stale);
  render::assignExtentBoxList(copy, list);
  ASSERT_EQ(copy.count, 40u);
  EXPECT_EQ(copy.items[39].tag, 39);
  EXPECT_EQ(copy.items[0].tag, 0) << "the old box went";
  // Emptying the target before copying would lose the boxes when source and target are the same
  // list.
  render::assignExtentBoxList(list, list);
  EXPECT_EQ(list.count, 40u) << "assigning a list to itself keeps it";
}

TEST(ExtentBoxes, OverallBoundsAndCentre) {
  ExtentBoxList list;
  // With no boxes the bounds stay at their inverted start values, which any box would narrow. The
  // centre is set to zeros and not worked out from those extremes.
  render::updateExtentBounds(list);
  EXPECT_EQ(list.overallMin[0], FLT_MAX);
  EXPECT_EQ(list.overallMax[2], -FLT_MAX);
  EXPECT_EQ(std::vector<float>(list.centre, list.centre + 3), (std::vector<float>{0, 0, 0}));

  const ExtentBox a{{-4, 0, 1}, {0, 2, 3}, 0}, b{{1, -6, 2}, {2, 1, 9}, 0};
  render::appendExtentBox(list, a);
  render::appendExtentBox(list, b);
  render::updateExtentBounds(list);
  EXPECT_EQ(std::vector<float>(list.overallMin, list.overallMin + 3), (std::vector<float>{-4, -6, 1}));
  EXPECT_EQ(std::vector<float>(list.overallMax, list.overallMax + 3), (std::vector<float>{2, 2, 9}));
  // Halfway between the overall corners: (-4 + 2) / 2 = -1, (-6 + 2) / 2 = -2 and (1 + 9) / 2 = 5.
  // It is not the average of the centres of the boxes.
  EXPECT_EQ(std::vector<float>(list.centre, list.centre + 3), (std::vector<float>{-1, -2, 5}));
}

// A visual that writes what is asked of it into a shared log.
std::vector<std::string>* gLog = nullptr;
// Each override writes a line with the visual's name, so a test can check which calls the manager
// made and in what order. Lines are skipped while gLog is null, that is, outside the fixture's
// SetUp and TearDown.
struct LoggingVisual : render::InertVisual {
  LoggingVisual() : InertVisual(render::kParticleSystem) {}
  void releaseVisual() override {
    if (gLog) gLog->push_back("deleted " + label());
  }
  // Reads "?" as long as no name has been set, which is how a visual whose start was refused shows
  // up in the log.
  std::string label() const { return name ? platform::utf16ToUtf8(name) : std::string("?"); }
  // A null text means a rebuild: the name stays and the log line says so. The name "refused" makes
  // the start fail before a name is set or a line is written.
  bool initVisual(const char16_t* text, int32_t a, int32_t b) override {
    if (text && std::u16string(text) == u"refused") return false;
    if (text) setVisualName(*this, text);
    if (gLog)
      gLog->push_back("init " + label() + (text ? "" : " rebuild") + " " + std::to_string(a) + " " + std::to_string(b));
    return true;
  }
  void emptyVirtualHook() override {
    if (gLog) gLog->push_back("hook " + label());
  }
  bool loadVisual(bool full) override {
    if (gLog) gLog->push_back("load " + label() + (full ? " full" : ""));
    return true;
  }
};

// Gives each test a manager whose particle visuals log what happens to them. Mesh and engine
// visuals keep their usual makers and leave no lines.
class EffectInstances : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    gLog = &log;
    // The manager destroys what the maker returns, so it has to come from new.
    manager.setVisualMaker(render::kParticleSystem, [] { return static_cast<render::Visual*>(new LoggingVisual); });
  }
  void TearDown() override {
    // Releases the first record until none is left, since the list closes up behind it. v is a
    // copy, so clearing it does not touch the record.
    while (manager.effectInstances.count) {
      render::Visual* v = manager.effectInstances.items[0]->visual;
      manager.releaseEffectInstance(&v);
    }
    // Comes after the releases, which still write to the log. The log is also declared after the
    // manager and so destroyed before it, another reason to release here and not leave it to the
    // destructors.
    gLog = nullptr;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < manager.effectInstances.count; ++i) {
      out.push_back(platform::utf16ToUtf8(manager.effectInstances.items[i]->name));
    }
    return out;
  }
  render::VisualManager manager;
  std::vector<std::string> log;
};

// Requests that fail leave no trace: no record, and no id used up.
TEST_F(EffectInstances, KindsOutsideOneToThreeMakeNothing) {
  for (int32_t kind : {0, 4, -1}) {
    EXPECT_EQ(manager.createEffectInstance(99, 99, kind, u"fire.prt"), nullptr) << kind;
  }
  EXPECT_EQ(manager.effectIdCounter, 0);
  EXPECT_EQ(manager.visualModelIdCounter, 0);
  EXPECT_EQ(manager.effectInstances.count, 0u);
  // A refused name destroys the half-made visual and records nothing.
  EXPECT_EQ(manager.createEffectInstance(1, 2, render::kParticleSystem, u"refused"), nullptr);
  EXPECT_EQ(manager.effectInstances.count, 0u);
  EXPECT_EQ(manager.effectIdCounter, 0);
  // The lone line is the deletion. There is no "init" line, and the "?" shows that the visual was
  // refused before it had its name.
  EXPECT_EQ(log, (std::vector<std::string>{"deleted ?"}));
}

// One call for each kind, with the records then listed in the order they were made and numbered
// from 1.
TEST_F(EffectInstances, EachKindIsMadeAndInitialisedWithItsParameters) {
  render::Visual* mesh = manager.createEffectInstance(99, 99, render::kMeshVisual, u"chest.vis");
  render::Visual* pillar = manager.createEffectInstance(4, 2, render::kPillarVisual, u"Crossbeam");
  render::Visual* rug = manager.createEffectInstance(4, 3, render::kPillarVisual, u"rugRed");
  render::Visual* fire = manager.createEffectInstance(5, 6, render::kParticleSystem, u"fire.prt");
  ASSERT_TRUE(mesh && pillar && rug && fire);
  EXPECT_EQ(mesh->visualKind, 1);
  EXPECT_EQ(pillar->visualKind, 2);
  // An engine visual accepts just the names it knows, so "statue" gives null and does not appear
  // among the names below.
  EXPECT_EQ(manager.createEffectInstance(4, 2, render::kPillarVisual, u"statue"), nullptr);
  // The logging maker serves the particle kind alone, hence a single line; it shows both
  // parameters passed on in their order.
  EXPECT_EQ(log, (std::vector<std::string>{"init fire.prt 5 6"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"chest.vis", "Crossbeam", "rugRed", "fire.prt"}));
  std::vector<int32_t> ids;
  for (uint32_t i = 0; i < manager.effectInstances.count; ++i) ids.push_back(manager.effectInstances.items[i]->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(EffectInstances, ReleasingTheMiddleKeepsTheOrderAndIdsGoOn) {
  render::Visual* a = manager.createEffectInstance(0, 0, 3, u"a");
  render::Visual* b = manager.createEffectInstance(0, 0, 3, u"b");
  render::Visual* c = manager.createEffectInstance(0, 0, 3, u"c");
  ASSERT_TRUE(a && b && c);
  // A second pointer, because the release takes the address of the holder and sets it to null.
  render::Visual* holder = b;
  manager.releaseEffectInstance(&holder);
  EXPECT_EQ(holder, nullptr);
  // The records after the gap move up, so an index does not identify an instance for long, while
  // an id does.
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(log.back(), "deleted b");
  // A second release finds the holder null and does nothing.
  const size_t logged = log.size();
  manager.releaseEffectInstance(&holder);
  EXPECT_EQ(log.size(), logged);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
  // A visual no record holds is not deleted, but the holder is cleared.
  LoggingVisual stranger;
  render::Visual* strangerHolder = &stranger;
  manager.releaseEffectInstance(&strangerHolder);
  EXPECT_EQ(strangerHolder, nullptr);
  EXPECT_EQ(log.size(), logged);
  EXPECT_EQ(manager.effectInstances.count, 2u);
  // Ids are never reused.
  manager.createEffectInstance(0, 0, 3, u"d");
  // The ids were 1, 2 and 3. Releasing b frees 2, yet the new record takes 4, and c keeps 3
  // although it moved to index 1.
  EXPECT_EQ(manager.effectInstances.items[2]->id, 4);
  EXPECT_EQ(manager.effectInstances.items[1]->id, 3);
}

TEST_F(EffectInstances, ReinitRebuildsEveryInstanceInOrderWithTheHookWhenAsked) {
  manager.createEffectInstance(1, 1, 3, u"a");
  manager.createEffectInstance(2, 2, 3, u"b");
  // Removes the two "init" lines from the creation, so the lists below hold just the rebuilds.
  log.clear();
  EXPECT_TRUE(manager.reinitEffectInstances(false));
  // The rebuild passes a null text and -1 for both values, so the 1 and 2 from the creation are
  // not sent again.
  EXPECT_EQ(log, (std::vector<std::string>{"init a rebuild -1 -1", "init b rebuild -1 -1"}));
  log.clear();
  EXPECT_TRUE(manager.reinitEffectInstances(true));
  // The hook runs directly before the rebuild of the same instance, not for all instances first.
  EXPECT_EQ(log, (std::vector<std::string>{"hook a", "init a rebuild -1 -1", "hook b", "init b rebuild -1 -1"}));
  log.clear();
  manager.reloadParticleEffects();
  // Reloading asks for a full load and does not initialise again.
  EXPECT_EQ(log, (std::vector<std::string>{"load a full", "load b full"}));
}

// An engine visual keeps its place through a rebuild but drops its loaded state, so callers cannot
// rely on isVisualLoaded() staying true across reinitEffectInstances().
TEST_F(EffectInstances, AStandInRebuildsFromAnEmptyName) {
  render::Visual* pillar = manager.createEffectInstance(0, 0, render::kPillarVisual, u"pillar");
  ASSERT_NE(pillar, nullptr);
  EXPECT_TRUE(pillar->loadVisual(true));
  EXPECT_TRUE(pillar->isVisualLoaded());
  EXPECT_TRUE(manager.reinitEffectInstances(false));
  EXPECT_FALSE(pillar->isVisualLoaded()) << "loads again on next use";
  EXPECT_EQ(pillar->visualDecalCount(), 0);
}

TEST(VisualBase, DestructionReleasesDecalTextures) {
  // A plain TEST has no fixture, so the world is made here. It is declared before the trace and
  // therefore outlives it.
  testing_support::HeadlessWorld world;
  std::vector<std::string> trace;
  core::gCallTrace = &trace;
  auto* visual = new render::InertVisual(render::kMeshVisual);
  render::Decal decal;
  // The number needs no real texture behind it; what matters is that the same number appears in
  // the trace.
  decal.texture = 41;
  core::appendToArray(visual->decals, decal);
  // Allocated piece by piece with new because the visual takes the pair over; the test does not
  // delete it.
  auto* pair = new render::ReplacePair{new char16_t[2]{u'a', 0}, new char16_t[2]{u'b', 0}};
  core::appendToPtrArray(visual->replaces, pair);
  EXPECT_EQ(visual->visualDecalCount(), 1);
  // Destroys the visual, which must not be used after this line. The one expected trace line shows
  // that the decal's texture was released exactly once.
  visual->deleteVisual(1);
  // Cleared before the checks, so that the global does not keep pointing at a local vector once
  // the test ends.
  core::gCallTrace = nullptr;
  EXPECT_EQ(trace, (std::vector<std::string>{"releaseTexture 41"}));
}

}  // namespace
