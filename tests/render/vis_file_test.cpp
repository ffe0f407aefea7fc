// Visual definition files and the shared visual models: what a file makes,
// which mistakes end the read, how requests share records, and what a reset
// leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "render/mesh_visual.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/vis_file.h"
#include "render/visual_manager.h"
#include "tests/render/probe_model.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace {

using render_test::ProbeModel;

std::u16string wide(const std::string& s) { return platform::utf8ToUtf16(s); }
// A null name becomes "(null)", so a name that was not set fails a comparison with readable text
// instead of being read through a null pointer.
std::string narrow(const char16_t* s) { return s ? platform::utf16ToUtf8(s) : std::string("(null)"); }

// Runs each test in a headless world with its own game folder and a manager of its own. A test
// writes .vis text there, requests it through acquire(), and looks at the record, the message
// boxes and the probe model behind a mesh visual.
class VisFiles : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    // Mesh visuals get probe models from here on. A probe keeps what it is told (file, distance,
    // markers and loop flag of each slot, and the loads), and that is what the animation tests
    // read back.
    render::gAnimationSystem().setModelMaker(render_test::makeProbeModel);
    // The fall-back: a request for a .vis file that does not exist reads this one instead. It has
    // to be in place before a test asks for a missing name.
    writeGameFile("visuals/debugsphere.vis", "model\n{\n  visual mesh debugsphere.ase\n}\n");
    writeGameFile("mesh/debugsphere.ase", "*3DSMAX_ASCIIEXPORT 200\n");
    writeGameFile("mesh/box.ase", "*3DSMAX_ASCIIEXPORT 200\n");
  }
  void TearDown() override {
    // The manager is emptied first, while the model maker and the database are still in place, so
    // records a test left behind need no release of their own.
    manager.clearVisualManager();
    render::gAnimationSystem().setModelMaker(nullptr);
    database::gDatabase().freeDatabase();
    // Counted before the archives are closed. A read that stops at a mistake in the middle of a
    // file has to close its stream too, and this catches one that did not, whichever test caused
    // it.
    EXPECT_EQ(core::gGameFileSystem().openStreamCount(), 0u) << "every file was closed";
    core::gGameFileSystem().closeArchives();
  }
  // Writes the text as a .vis file and requests it in one go. The values 7 and 8 are chosen to be
  // recognisable: they turn up as valueB and valueA of the visual, unless structureOnly keeps them
  // out. The caller releases the result, or leaves it to TearDown.
  render::VisualRef* acquire(const std::string& file, const std::string& text, bool structureOnly = false,
                             bool animated = true) {
    writeGameFile("visuals/" + file, text);
    // Share is false, so a file name used again with new text is read again rather than answered
    // by an older record.
    return manager.acquireVisualModel(wide(file).c_str(), false, 0, 99, 7, 8, animated, false, 0, structureOnly, 99);
  }
  std::vector<std::string> boxes() const { return testing_support::boxTexts(system); }
  // Gives null for a null reference, for a record without a visual, for a visual that is not a
  // mesh and for a model that is not a probe. Tests therefore assert the result before they look
  // at slots.
  static ProbeModel* probeOf(render::VisualRef* ref) {
    auto* mesh = dynamic_cast<render::MeshVisual*>(ref ? ref->visual : nullptr);
    return mesh ? dynamic_cast<ProbeModel*>(mesh->model) : nullptr;
  }
  static std::string textureName(render::TextureHandle handle) {
    const render::TextureRecord* record = render::textureAt(handle);
    return record ? narrow(record->name) : "none";
  }
  // How many live texture records made during the test carry the name
  // (handles are never reused).
  int liveTextures(const std::string& name) const {
    int n = 0;
    // Looks through 512 handles counted from the marker. A test that takes more textures than that
    // would need a wider window, or the later ones go uncounted. Handles without a live record
    // read as "none" and match no texture name asked for here.
    for (render::TextureHandle h = firstHandle; h < firstHandle + 512; ++h) n += textureName(h) == name ? 1 : 0;
    return n;
  }
  // Taken while the fixture is constructed, before SetUp and the test body, so that it marks where
  // the handles of the test begin.
  render::TextureHandle firstHandle = render::acquireTexture(u"marker");

  render::VisualManager manager;
};

// Each row is a whole file. A mistake that ends the read gives a null result and one box; one that
// is only reported gives the box and still a record, as with "idle x model { }". The rows also fix
// that keywords match in any case and that an event time may be 0 or 1 but not 1.5 or -0.25.
TEST_F(VisFiles, WhatEndsTheReadAndWhatOnlyReports) {
  // The box names the word at which the reader gave up, which need not be where the mistake began.
  // In "model\nvisual mesh box.ase" the missing brace costs the word "visual", and <mesh> is what
  // gets reported. In "replace a b c" it is <b>, found where "with" belongs.
  const struct {
    const char* text;
    bool read;           // a record is made
    const char* box;     // the one box shown, or ""
    int32_t visualKind;  // of the record's visual; -1 none
  } cases[] = {
      {"", true, "", -1},
      {"// only a comment\n\n", true, "", -1},
      {"model { visual mesh box.ase }", true, "", render::kMeshVisual},
      {"MODEL { Visual MESH box.ase }", true, "", render::kMeshVisual},
      {"model({ visual mesh box.ase }", true, "", render::kMeshVisual},
      {"model { visual particle fire.prt }", true, "", render::kParticleSystem},
      {"model { visual engine pillar }", true, "", render::kPillarVisual},
      {"model { visual mesh \"box.ase\" }", true, "", render::kMeshVisual},
      // A second visual takes the first one's place; the first is released.
      {"model { visual mesh box.ase visual particle fire.prt }", true, "", render::kParticleSystem},
      {"model\nvisual mesh box.ase\n", false, "invalid .vis file keyword <mesh> ", -1},
      {"jump { }", false, "invalid .vis file keyword <jump> ", -1},
      {"model { visual sprite box.ase }", false, "invalid .vis file keyword <sprite> ", -1},
      {"model { visual mesh box.ase colour red }", false, "invalid .vis file keyword <colour> ", -1},
      {"model { visual engine statue }", false, "Failed to load visual <statue> ", -1},
      {"model { visual mesh box.ase replace a b c }", false, "Expected 'with' in .vis file not <b>", -1},
      {"model { visual mesh box.ase } idle x model { }", true, "Expected '{' in .vis file not <x>",
       render::kMeshVisual},
      {"model { visual mesh box.ase } idle { wave }", false, "invalid .vis file keyword <wave> ", -1},
      {"model { visual mesh box.ase } idle { event sneeze 0.5 }", false, "invalid .vis file keyword <sneeze> ", -1},
      {"model { visual mesh box.ase } idle { event howl 0 event growl 1 }", true, "", render::kMeshVisual},
      {"model { visual mesh box.ase } idle { event howl 1.5 }", false,
       "negative animation tag percentage found in .vis file <1.5> ", -1},
      {"model { visual mesh box.ase } idle { event howl -0.25 }", false,
       "negative animation tag percentage found in .vis file <-0.25> ", -1},
      // Before the visual, "decal" takes one word along and the block goes on.
      {"model { decal x visual mesh box.ase }", true, "", render::kMeshVisual},
      {"model { decal { floor rug } }", false, "invalid .vis file keyword <floor> ", -1},
      // A decal block ends at a word it does not know, without its decal.
      {"model { visual mesh box.ase decal { floor rug sideways }", true, "", render::kMeshVisual},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Boxes pile up in the system over the whole loop, so without this a row would also see those
    // of the rows before it.
    system.boxes.clear();
    render::VisualRef* ref = acquire("case.vis", c.text);
    EXPECT_EQ(ref != nullptr, c.read);
    // Compares the full list, so a second box fails the row just as a missing one does.
    EXPECT_EQ(boxes(), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    EXPECT_EQ(manager.visualModels.count, c.read ? 1u : 0u) << "a failed read records nothing";
    if (ref) {
      EXPECT_EQ(ref->visual ? ref->visual->visualKind : -1, c.visualKind);
    }
    // Also runs for rows whose read failed, where ref is null and nothing may change. Emptying the
    // manager after each row is what lets the next one expect a count of exactly 0 or 1.
    manager.releaseVisualModel(&ref);
    EXPECT_EQ(manager.visualModels.count, 0u);
    // Covers more than the plain release: a mesh made before the bad keyword, and the mesh that a
    // later particle visual replaced, must have left the list as well.
    EXPECT_EQ(manager.effectInstances.count, 0u) << "the visual went with its record";
  }
}

// Follows one full model block into the visual: replace pairs on both sides of the "visual" line,
// and four decal blocks of which two survive. The attachment line is accepted without a box.
TEST_F(VisFiles, ModelBlockReplacesAndDecalsReachTheVisual) {
  render::VisualRef* ref = acquire("chest.vis",
                                   "// a chest\n"
                                   "model\n{\n"
                                   "  replace wood with oak\n"
                                   "  visual mesh \"box.ase\"\n"
                                   "  replace iron with Gold\n"
                                   "  attachment handle 3\n"
                                   "  decal\n  {\n    floor shadow\n    translate 0.5 -1 2\n  }\n"
                                   "  decal { back mark }\n"
                                   "  decal { ceiling lost sideways\n"
                                   "  decal { translate 1 1 1 }\n"
                                   "}\n");
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(boxes().empty());
  render::Visual* visual = ref->visual;
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(narrow(visual->name), "box.ase");
  // acquire() hands over 7 before 8, and the first of the two lands in valueB. Swapping them in
  // the call chain would show here.
  EXPECT_EQ(visual->valueB, 7);
  EXPECT_EQ(visual->valueA, 8);
  EXPECT_EQ(visual->animated, 1);
  ASSERT_EQ(visual->replaces.count, 2u) << "the pair before the visual was held for it";
  // Pairs keep the order of the file, and their words keep their case ("Gold"), although keywords
  // are matched without regard to it.
  EXPECT_EQ(narrow(visual->replaces.items[0]->from) + ">" + narrow(visual->replaces.items[0]->to), "wood>oak");
  EXPECT_EQ(narrow(visual->replaces.items[1]->from) + ">" + narrow(visual->replaces.items[1]->to), "iron>Gold");
  // The ceiling decal ends at a word it does not know; the last block has no type.
  ASSERT_EQ(visual->decals.count, 2u);
  const render::Decal& floor = visual->decals.items[0];
  // The word that opens the decal gives its type: "floor" is 1 here and "back" is 3 below.
  EXPECT_EQ(floor.type, 1);
  // The file says "shadow"; the ".tex" ending is added on the way to the texture manager.
  EXPECT_EQ(textureName(floor.texture), "shadow.tex");
  // Exact comparison works because 0.5, -1 and 2 have exact float values.
  EXPECT_EQ(std::vector<float>(floor.offset, floor.offset + 3), (std::vector<float>{0.5f, -1, 2}));
  EXPECT_EQ(visual->decals.items[1].type, 3);
  EXPECT_EQ(textureName(visual->decals.items[1].texture), "mark.tex");
  EXPECT_EQ(liveTextures("lost.tex"), 0) << "the dropped decal gave its texture back";
  // The replace pairs reach the model when it loads.
  ASSERT_TRUE(visual->loadVisual(true));
  ASSERT_NE(probeOf(ref), nullptr);
  // A single entry, so reading the .vis file loaded nothing and loadVisual() loaded once. The
  // entry lists the mesh file and then the pairs in their order.
  EXPECT_EQ(probeOf(ref)->loads, (std::vector<std::string>{"box.ase wood>oak iron>Gold"}));
  manager.releaseVisualModel(&ref);
}

// Each animation block fills the model slot its name stands for: idle 0, walk 1, attack 3,
// swordshieldDeath 33. Events go to markers of that slot, leftFootDown to 0, rightFootDown to 1
// and attackHit to 5. Block and event names are matched in any case, hence "Walk" and
// "RIGHTFOOTDOWN".
TEST_F(VisFiles, AnimationBlocksSetTheSlotsOfAnAnimatedVisual) {
  const std::string text =
      "model { visual mesh box.ase }\n"
      "idle { animation \"idle.gr2\" }\n"
      "Walk {\n  animation walk.gr2\n  MovementDistance 1.6\n  event leftFootDown 0.25\n"
      "  event RIGHTFOOTDOWN 0.75\n}\n"
      "attack { animation attack.gr2 noLoop event attackHit 0.5 }\n"
      "swordshieldDeath { MovementDistance 3 noLoop }\n";
  render::VisualRef* ref = acquire("walker.vis", text);
  ASSERT_NE(ref, nullptr);
  ProbeModel* model = probeOf(ref);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(narrow(model->slots[0].file.c_str()), "idle.gr2");
  // The idle block has neither "MovementDistance" nor "noLoop", so no distance was handed over and
  // the probe still shows -1.
  EXPECT_EQ(model->slots[0].distance, -1.0f);
  EXPECT_EQ(narrow(model->slots[1].file.c_str()), "walk.gr2");
  // 1.6 has no exact float value, so this comparison leaves room for rounding in the parser. The
  // marker values 0.25, 0.75 and 0.5 are exact and need none.
  EXPECT_FLOAT_EQ(model->slots[1].distance, 1.6f);
  EXPECT_EQ(model->slots[1].markers[0], 0.25f);
  EXPECT_EQ(model->slots[1].markers[1], 0.75f);
  EXPECT_TRUE(model->slots[1].loop);
  // "noLoop" without "MovementDistance" in its block hands over 1.0.
  EXPECT_FALSE(model->slots[3].loop);
  EXPECT_EQ(model->slots[3].distance, 1.0f);
  EXPECT_EQ(model->slots[3].markers[5], 0.5f);
  EXPECT_FALSE(model->slots[33].loop);
  // Here the block does give a distance, so the 3 stands and the 1.0 that "noLoop" would bring
  // along does not replace it.
  EXPECT_EQ(model->slots[33].distance, 3.0f);
  manager.releaseVisualModel(&ref);

  // Not animated: files and markers, but no distances and no loop flags.
  ref = acquire("walker.vis", text, false, false);
  model = probeOf(ref);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(narrow(model->slots[1].file.c_str()), "walk.gr2");
  EXPECT_EQ(model->slots[1].markers[1], 0.75f);
  EXPECT_EQ(model->slots[1].distance, -1.0f);
  EXPECT_TRUE(model->slots[3].loop);
  manager.releaseVisualModel(&ref);
}

// A structure-only request keeps the mesh and the animation file names and leaves out the rest:
// replace pairs, decals, events, distances, loop flags and the values of the request.
TEST_F(VisFiles, StructureOnlyTakesTheShapeAlone) {
  // The text holds one of everything that must be left out, including a pair before and a pair
  // after the "visual" line, because the first is held back and applied by a different route.
  const std::string mesh =
      "model { replace a with b visual mesh box.ase replace c with d decal { floor shadow } }\n"
      "walk { animation walk.gr2 MovementDistance 2 noLoop event howl 0.5 }\n";
  render::VisualRef* ref = acquire("shape.vis", mesh, true);
  ASSERT_NE(ref, nullptr);
  render::Visual* visual = ref->visual;
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->replaces.count, 0u);
  EXPECT_EQ(visual->decals.count, 0u);
  EXPECT_EQ(visual->valueB, 1) << "the request's values stay out";
  // acquire() asked for an animated visual by default, and structureOnly overrides that.
  EXPECT_EQ(visual->animated, 0);
  ProbeModel* model = probeOf(ref);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(narrow(model->slots[1].file.c_str()), "walk.gr2");
  // The event is still read past, but its 0.5 does not reach the slot: no marker is set, and the
  // loop flag and the distance stay as the probe had them.
  EXPECT_EQ(model->slots[1].markers[9], -1.0f);
  EXPECT_EQ(model->slots[1].distance, -1.0f);
  EXPECT_TRUE(model->slots[1].loop);
  EXPECT_TRUE(model->loads.empty()) << "nothing asked for the mesh";
  EXPECT_EQ(liveTextures("shadow.tex"), 0) << "the decal that was not kept gave its texture back";
  manager.releaseVisualModel(&ref);

  // An engine is not made at all; a particle effect is.
  ref = acquire("pillar.vis", "model { visual engine pillar }", true);
  ASSERT_NE(ref, nullptr);
  // The record exists although it holds no visual, so code that takes a structure-only reference
  // has to check ref->visual before using it.
  EXPECT_EQ(ref->visual, nullptr);
  EXPECT_EQ(manager.effectInstances.count, 0u);
  // Releasing a record without a visual has to work too; TearDown would otherwise meet it in its
  // clear.
  manager.releaseVisualModel(&ref);
  ref = acquire("torch.vis", "model { visual particle fire.prt }", true);
  ASSERT_NE(ref, nullptr);
  ASSERT_NE(ref->visual, nullptr);
  EXPECT_EQ(ref->visual->visualKind, render::kParticleSystem);
  manager.releaseVisualModel(&ref);
}

// Three overlong lines, one for each place the cut can fall: in blanks after a complete block,
// inside a comment, and inside a quoted word. In each case the rest must vanish and not come back
// as a line of its own.
TEST_F(VisFiles, LongLinesAreCutAndTheirRestDropped) {
  // Past 1,024 characters the rest of the line would be a bad keyword.
  const std::string padding(1100, ' ');
  const std::string longWord(3000, 'w');
  // The model block takes 29 characters and the padding 1,100, so "bogus" starts well past the
  // limit. If the rest of the comment line were read as a new line, its "www" would be a bad
  // keyword as well. The last line loses its closing quote and brace, so the read also has to
  // accept a file that ends inside both.
  render::VisualRef* ref = acquire("long.vis", "model { visual mesh box.ase }" + padding + "bogus\n" + "// " +
                                                   longWord + "\nidle { animation \"" + longWord + "\" }\n");
  ASSERT_NE(ref, nullptr);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(boxes().empty()) << boxes().front();
  ProbeModel* model = probeOf(ref);
  ASSERT_NE(model, nullptr);
  // The quoted word is cut with its line: "idle { animation \"" leaves 1,006 units.
  EXPECT_EQ(model->slots[0].file.size(), 1024u - 18u);
  manager.releaseVisualModel(&ref);
}

// Follows the reference count, the order and the ids of the records through sharing, a private
// copy, the fall-back file and releases.
TEST_F(VisFiles, SharingByNameAndReleasingInPlace) {
  writeGameFile("visuals/chest.vis", "model { visual mesh box.ase }");
  render::VisualRef* a = manager.acquireVisualModel(u"Chest.vis", true, 0, 99, 99, 99, false, false, 0, false, 99);
  // The name matches without regard to case, so this joins the record made above. The record keeps
  // the spelling of the first request.
  render::VisualRef* b = manager.acquireVisualModel(u"CHEST.VIS", true, 0, 99, 99, 99, false, false, 0, false, 99);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  ASSERT_EQ(manager.visualModels.count, 1u);
  EXPECT_EQ(manager.visualModels.items[0]->count, 2);
  EXPECT_EQ(narrow(manager.visualModels.items[0]->name), "Chest.vis");
  render::VisualRef* c = manager.acquireVisualModel(u"chest.vis", false, 0, 99, 99, 99, false, false, 0, false, 99);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a) << "without share a record of its own";
  // A missing file reads "debugsphere.vis" under its own name.
  render::VisualRef* d = manager.acquireVisualModel(u"nothing.vis", true, 0, 99, 99, 99, false, false, 0, false, 99);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->visual, nullptr);
  EXPECT_EQ(narrow(d->visual->name), "debugsphere.ase");
  ASSERT_EQ(manager.visualModels.count, 3u);
  // Ids follow the records made and not the requests: a got 1, c got 2 and d got 3, while b joined
  // a and used none.
  EXPECT_EQ(manager.visualModels.items[2]->id, 3);
  // Sharing adds no visual either: four requests, three records, three instances.
  EXPECT_EQ(manager.effectInstances.count, 3u);

  // A copy, because the release sets the pointer it is given to null.
  render::VisualRef* holder = b;
  manager.releaseVisualModel(&holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(manager.visualModels.count, 3u) << "one reference is left";
  EXPECT_EQ(manager.visualModels.items[0]->count, 1);
  // a and b are the same pointer, so this gives back the last reference. The record leaves the
  // list, and neither pointer may be followed afterwards.
  holder = a;
  manager.releaseVisualModel(&holder);
  ASSERT_EQ(manager.visualModels.count, 2u);
  EXPECT_EQ(manager.visualModels.items[0]->ref, c) << "the others keep their order";
  EXPECT_EQ(manager.visualModels.items[1]->ref, d);
  EXPECT_EQ(manager.effectInstances.count, 2u) << "its visual went with it";
  // A reference the manager does not know lives on the stack here, so an attempt to delete it
  // would be an error. The release clears the holder and leaves the list alone.
  render::VisualRef stranger;
  holder = &stranger;
  manager.releaseVisualModel(&holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(manager.visualModels.count, 2u);
  // Ids are never reused.
  render::VisualRef* e = manager.acquireVisualModel(u"chest.vis", true, 0, 99, 99, 99, false, false, 0, false, 99);
  // c was made without share, yet a later sharing request for the name joins it. The flag decides
  // whether this request may join a record, not whether the record may be joined later.
  EXPECT_EQ(e, c);
  // There is no "other.vis", so this record is filled from the fall-back as well. It takes id 4,
  // although id 1 has been free since a was released.
  render::VisualRef* f = manager.acquireVisualModel(u"other.vis", false, 0, 99, 99, 99, false, false, 0, false, 99);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(manager.visualModels.items[2]->id, 4);
}

// With the fall-back gone too, a missing file gives null quietly: no box, no record, and no id
// used up.
TEST_F(VisFiles, WithoutEvenTheFallBackThereIsNoRecordAndNoMessage) {
  std::filesystem::remove(gameFolder + "/visuals/debugsphere.vis");
  EXPECT_EQ(manager.acquireVisualModel(u"nothing.vis", false, 0, 99, 99, 99, false, false, 0, false, 99), nullptr);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(manager.visualModels.count, 0u);
  EXPECT_EQ(manager.visualModelIdCounter, 0);
}

// The variant number picks one of the names of a unit type. Numbers 1 to 7 each have a field, and
// 0 or a number outside that range means the main name, as does a field that is empty.
TEST_F(VisFiles, UnitTypeVariantsPickTheAlternativeNames) {
  auto* type = new database::UnitTypeRecord;
  type->id = 12;
  type->visual.assign(u"main.vis");
  type->brokenvisual.assign(u"broken.vis");
  type->warriorvisual.assign(u"");  // empty: the main name
  type->wizardvisual.assign(u"wizard.vis");
  type->clericvisual.assign(u"cleric.vis");
  type->thiefvisual.assign(u"thief.vis");
  type->leftVisual.assign(u"left.vis");
  type->rightVisual.assign(u"right.vis");
  // The array index has to equal the id, since the request looks the type up by number. The
  // records are not deleted here; TearDown frees the database.
  core::setPtrArrayAt(database::gDatabase().unitTypes, 12, type);
  auto* bare = new database::UnitTypeRecord;
  bare->id = 13;
  core::setPtrArrayAt(database::gDatabase().unitTypes, 13, bare);

  const struct {
    int32_t variant;
    const char* name;
  } cases[] = {{0, "main.vis"},  {1, "broken.vis"}, {2, "main.vis"},  {3, "wizard.vis"}, {4, "cleric.vis"},
               {5, "thief.vis"}, {6, "left.vis"},   {7, "right.vis"}, {8, "main.vis"},   {-1, "main.vis"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    // None of these files exists, so each request reads the fall-back. The record still carries
    // the name that was asked for, and that name shows which field was picked.
    render::VisualRef* ref = manager.acquireUnitTypeVisual(12, c.variant, false, 0, 99, 99, 99, false, false, 99);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(narrow(manager.visualModels.items[manager.visualModels.count - 1]->name), c.name);
    manager.releaseVisualModel(&ref);
  }
  // Type 13 exists but has no names at all, while slot 14 holds no type. Both give null, and
  // neither turns to the fall-back file.
  EXPECT_EQ(manager.acquireUnitTypeVisual(13, 0, false, 0, 99, 99, 99, false, false, 99), nullptr) << "no name";
  EXPECT_EQ(manager.acquireUnitTypeVisual(14, 0, false, 0, 99, 99, 99, false, false, 99), nullptr) << "no type";
  EXPECT_EQ(manager.visualModels.count, 0u);
}

// References a test drops on purpose are still destroyed by the clear, textures included, and the
// debug line counts them.
TEST_F(VisFiles, ClearingDestroysWhatIsStillAliveAndSaysHowMuch) {
  writeGameFile("visuals/chest.vis", "model { visual mesh box.ase decal { floor shadow } }");
  ASSERT_NE(manager.acquireVisualModel(u"chest.vis", false, 0, 99, 99, 99, false, false, 0, false, 99), nullptr);
  ASSERT_NE(manager.acquireVisualModel(u"chest.vis", false, 0, 99, 99, 99, false, false, 0, false, 99), nullptr);
  // Made directly, without a record. There are now three instances, yet the line below says 2
  // visual models and 1 effect instance: a visual that belongs to a record is not counted a second
  // time.
  ASSERT_NE(manager.createEffectInstance(0, 0, render::kMeshVisual, u"box.ase"), nullptr);
  // Two records of the same name, because each visual's decal takes a texture of its own.
  ASSERT_EQ(liveTextures("shadow.tex"), 2);
  manager.clearVisualManager();
  EXPECT_EQ(manager.visualModels.count, 0u);
  EXPECT_EQ(manager.effectInstances.count, 0u);
  EXPECT_EQ(manager.visualModels.items, nullptr) << "storage freed";
  EXPECT_EQ(liveTextures("shadow.tex"), 0) << "the decals' textures were given back with their visuals";
  EXPECT_NE(testing_support::debugText(system).find(
                "VisualManager: destroyed 2 visual models and 1 effect instances left at reset"),
            std::string::npos)
      << testing_support::debugText(system);
  // Nothing left: nothing to say.
  const std::string before = testing_support::debugText(system);
  manager.clearVisualManager();
  // Comparing the whole debug text shows that the second clear wrote nothing, not even a line with
  // zeros.
  EXPECT_EQ(testing_support::debugText(system), before);
}

}  // namespace
