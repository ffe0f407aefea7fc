// The ASCII-scene reader and model: what a file's materials and geometry
// objects become, how damaged blocks and indices are taken, and what a draw
// hands to the renderer's mesh calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "render/ase_model.h"
#include "render/d3d9_renderer.h"
#include "render/extent_box.h"
#include "render/vertex_batch_writer.h"
#include "tests/render/render_fixture.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace {

using render::AseModel;
using render::AsePart;

// Goes first in nearly every scene text because the reader skips everything ahead of the first
// integer. Here that is the 200 on the opening line, so the blocks that follow are read. The scene
// block adds words and numbers that are neither materials nor geometry, and the reader has to get
// past them.
const char kHeader[] =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*COMMENT \"made by hand\"\n"
    "*SCENE {\n\t*SCENE_FILENAME \"box.max\"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_BACKGROUND_STATIC 0.0 0.0 0.0\n}\n";

// Writes one material per bitmap, numbered from 0, and states count separately so that a test can
// make the two disagree. Bitmap paths go in as given, without escaping, so a path must not contain
// a quote.
std::string materialList(const std::vector<std::string>& bitmaps, int count) {
  std::string s = "*MATERIAL_LIST {\n\t*MATERIAL_COUNT " + std::to_string(count) + "\n";
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    s += "\t*MATERIAL " + std::to_string(i) +
         " {\n\t\t*MATERIAL_NAME \"m\"\n\t\t*MATERIAL_CLASS \"Standard\"\n"
         "\t\t*MATERIAL_DIFFUSE 0.5 0.5 0.5\n\t\t*MATERIAL_SHINE 0.1\n\t\t*MATERIAL_SHADING Blinn\n"
         "\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME \"Map #1\"\n\t\t\t*MAP_SUBNO 1\n\t\t\t*MAP_AMOUNT 1.0\n"
         "\t\t\t*BITMAP \"" +
         bitmaps[i] + "\"\n\t\t\t*UVW_U_OFFSET 0.0\n\t\t\t*BITMAP_FILTER Pyramidal\n\t\t}\n\t}\n";
  }
  return s + "}\n";
}

// The lists need not match in length, and that is how tests leave faces without texture
// coordinates or normals. Two rules hold for geomObject: each face has three indices, and normals
// has no more entries than faces. The material and smoothing values are written on every face
// line.
struct Geom {
  std::vector<std::vector<float>> positions;
  std::vector<std::vector<int>> faces;
  std::vector<std::vector<float>> uvs;
  std::vector<std::vector<int>> tfaces;
  std::vector<std::vector<std::vector<float>>> normals;  // three per face
  int material = 0;
  std::string smoothing = "1";
  std::string extra;  // inside the geometry object, after the mesh
};

// Fixed notation with four decimals, so 1 becomes "1.0000" and no exponent reaches the reader.
// Values finer than 0.0001 are rounded away, so test coordinates should stay coarser than that.
std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

// Renders the lists as they stand, without checking any index, so an out-of-range value reaches
// the reader as written. The matrix row 7, 8, 9 is deliberately not zero: a test can find it in
// the node matrix and also see that the vertices are not moved by it.
std::string geomObject(const Geom& g) {
  std::string s =
      "*GEOMOBJECT {\n\t*NODE_NAME \"part\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"part\"\n"
      "\t\t*INHERIT_POS 0 0 0\n\t\t*TM_ROW0 1.0 0.0 0.0\n\t\t*TM_ROW1 0.0 1.0 0.0\n"
      "\t\t*TM_ROW2 0.0 0.0 1.0\n\t\t*TM_ROW3 7.0 8.0 9.0\n\t\t*TM_ROTANGLE 0.0\n\t}\n"
      "\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX " +
      std::to_string(g.positions.size()) + "\n\t\t*MESH_VERTEX_LIST {\n";
  for (size_t i = 0; i < g.positions.size(); ++i) {
    s += "\t\t\t*MESH_VERTEX " + std::to_string(i);
    for (float v : g.positions[i]) s += "\t" + num(v);
    s += "\n";
  }
  s += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
  for (size_t f = 0; f < g.faces.size(); ++f) {
    // Smoothing and material id share the line with the corners, in this order. An empty smoothing
    // string leaves nothing but blanks before the next "*", and the damaged-face tests depend on
    // that.
    s += "\t\t\t*MESH_FACE " + std::to_string(f) + ":    A: " + std::to_string(g.faces[f][0]) +
         " B: " + std::to_string(g.faces[f][1]) + " C: " + std::to_string(g.faces[f][2]) +
         " AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING " + g.smoothing + " \t*MESH_MTLID " +
         std::to_string(g.material) + "\n";
  }
  s += "\t\t}\n\t\t*MESH_NUMTVERTEX " + std::to_string(g.uvs.size()) + "\n\t\t*MESH_TVERTLIST {\n";
  for (size_t i = 0; i < g.uvs.size(); ++i) {
    s += "\t\t\t*MESH_TVERT " + std::to_string(i);
    for (float v : g.uvs[i]) s += "\t" + num(v);
    s += "\n";
  }
  s += "\t\t}\n\t\t*MESH_TFACELIST {\n";
  for (size_t f = 0; f < g.tfaces.size(); ++f) {
    s += "\t\t\t*MESH_TFACE " + std::to_string(f);
    for (int i : g.tfaces[f]) s += "\t" + std::to_string(i);
    s += "\n";
  }
  s += "\t\t}\n\t\t*MESH_NORMALS {\n";
  // Runs over normals, not faces, so a face past the end of the list gets no record at all. The
  // position number written with each normal comes from faces[f], which therefore has to exist.
  for (size_t f = 0; f < g.normals.size(); ++f) {
    s += "\t\t\t*MESH_FACENORMAL " + std::to_string(f) + "\t0.0 0.0 1.0\n";
    for (size_t k = 0; k < 3; ++k) {
      s += "\t\t\t\t*MESH_VERTEXNORMAL " + std::to_string(g.faces[f][k]);
      for (float v : g.normals[f][k]) s += "\t" + num(v);
      s += "\n";
    }
  }
  // The mesh is already closed when extra is written, but the object is not. A word placed there
  // interrupts the object after all its lists were read and before its end.
  s += "\t\t}\n\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n" + g.extra + "\t*MATERIAL_REF 0\n}\n";
  return s;
}

// One triangle: positions in the file's z-up frame.
Geom triangle() {
  // The values are picked so that mix-ups show. Each corner has a different normal and texture
  // coordinate, and the file's z values 0, -1 and -2 become heights that never rise above 0, which
  // puts the box's upper y at exactly 0.
  Geom g;
  g.positions = {{0, 0, 0}, {2, 0, -1}, {0, 3, -2}};
  g.faces = {{0, 1, 2}};
  g.uvs = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  g.tfaces = {{0, 1, 2}};
  g.normals = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
  return g;
}

// Gives each test a user folder to write scene files into, and checks afterwards that no stream
// was left open, so a load that forgets to close its file fails its test even when the model came
// out right. Archives are closed after that count is taken.
class AseFiles : public testing_support::HeadlessTest {
 protected:
  void SetUp() override { ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow")); }
  void TearDown() override {
    EXPECT_EQ(core::gGameFileSystem().openStreamCount(), 0u);
    core::gGameFileSystem().closeArchives();
  }
  // Loads the text as mesh/<name> into the model.
  bool load(AseModel& model, const std::string& text, const char16_t* name = u"test.ase",
            const render::ReplaceList* replaces = nullptr) {
    // The file has to exist before the lookup below, which then yields the reference handed to the
    // model.
    writeGameFile("mesh/" + platform::utf16ToUtf8(name), text);
    core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(name);
    // A seed that is neither 0 nor 1, so a write of either flag value would be noticed.
    uint8_t blended = 7;
    const bool ok = model.loadModel(ref, &blended, replaces, 99, 99, false, false);
    EXPECT_EQ(blended, 7) << "the blended flag is left alone";
    // The reference is given back whether or not the load succeeded. The tests go on reading the
    // model after this, so a loaded part must not depend on it.
    ref->releaseDataFileRef();
    return ok;
  }
  std::string log() const { return testing_support::debugText(system); }
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  static size_t occurrences(const std::string& all, const std::string& text) {
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  // No bounds check: i must be below parts.count. Objects that failed or were empty keep their
  // place in the list, so i follows the order of the objects in the file.
  static const AsePart& part(AseModel& model, uint32_t i) { return *model.aseMesh().parts.items[i]; }
};

// Follows one good file from text to finished part. The face uses material 1 rather than 0, so a
// part that simply took the first texture would fail.
TEST_F(AseFiles, TwoMaterialsAndAPartInTheYUpFrame) {
  AseModel model;
  Geom g = triangle();
  g.material = 1;
  ASSERT_TRUE(
      load(model, kHeader + materialList({"C:\\art\\maps\\wood.dds", "maps/Iron.Rough.tga"}, 2) + geomObject(g)));
  const render::AseMesh& mesh = model.aseMesh();
  ASSERT_EQ(mesh.textures.count, 2u);
  // Both kinds of slash end the folder part: the first path uses backslashes, the second a forward
  // slash.
  EXPECT_EQ(platform::utf16ToUtf8(mesh.textureNames[0]), "wood");
  EXPECT_EQ(platform::utf16ToUtf8(mesh.textureNames[1]), "Iron.Rough") << "cut at the last dot only";
  ASSERT_EQ(mesh.parts.count, 1u);
  const AsePart& p = part(model, 0);
  EXPECT_EQ(p.texture, mesh.textures.items[1]) << "face 0's material id";
  EXPECT_EQ(p.nodeMatrix[3][0], 7.0f);
  // The file gives three numbers per matrix row, so this 1 has to be supplied by the reader.
  EXPECT_EQ(p.nodeMatrix[3][3], 1.0f);
  ASSERT_EQ(p.vertexCount, 3u);
  ASSERT_EQ(p.indexCount, 3u);
  // Corners a, c, b; (x, y, z) becomes (x, z, y).
  const render::EntityVertex* v = p.vertices;
  // Vertex 1 is corner c, (0, 3, -2) in the file and (0, -2, 3) here; vertex 2 is corner b, (2, 0,
  // -1) and now (2, -1, 0). Swapping two axes mirrors the triangle, and swapping two corners turns
  // its winding back, so the two changes belong together.
  EXPECT_EQ((std::vector<float>{v[0].x, v[0].y, v[0].z, v[1].x, v[1].y, v[1].z, v[2].x, v[2].y, v[2].z}),
            (std::vector<float>{0, 0, 0, 0, -2, 3, 2, -1, 0}));
  // Unlike positions, normals keep their axes. Corner b's (0, 1, 0) arrives unchanged, where the
  // position swap would have made it (0, 0, 1).
  EXPECT_EQ((std::vector<float>{v[1].nx, v[1].ny, v[1].nz, v[2].nx, v[2].ny, v[2].nz}),
            (std::vector<float>{1, 0, 0, 0, 1, 0}))
      << "normals as written, third record for corner c";
  EXPECT_EQ((std::vector<float>{v[1].u, v[1].v, v[2].u, v[2].v}), (std::vector<float>{0, 1, 1, 0}));
  EXPECT_EQ((std::vector<uint16_t>(p.indices, p.indices + 3)), (std::vector<uint16_t>{0, 1, 2}));
  // The box is measured after the axis swap. Its y range of -2 to 0 comes from the file's z
  // values, and its z range of 0 to 3 from the file's y values.
  EXPECT_EQ((std::vector<float>{p.box.min[0], p.box.min[1], p.box.min[2], p.box.max[0], p.box.max[1], p.box.max[2]}),
            (std::vector<float>{0, -2, 0, 2, 0, 3}))
      << "y's maximum is 0: every position lies at or below it";
  EXPECT_EQ(p.positions.count, 0u) << "reading lists freed";
  render::TextureHandle first = -1;
  model.firstMaterialTexture(&first);
  // The model's first texture is the head of the material list, not the texture its part uses,
  // which is item 1 here.
  EXPECT_EQ(first, mesh.textures.items[0]);
  float colour[4];
  EXPECT_TRUE(model.materialColor(colour));
}

TEST_F(AseFiles, MaterialIdsPickTexturesByModuloAndAReplacePairRenames) {
  const struct {
    int material;
    int picked;  // -1: unset
  } cases[] = {{0, 0}, {1, 1}, {5, 1}, {4, 0}};
  // With two textures, id 5 picks 5 % 2 = 1 and id 4 picks 4 % 2 = 0, so an id beyond the list
  // still lands on a texture.
  for (const auto& c : cases) {
    AseModel model;
    Geom g = triangle();
    g.material = c.material;
    ASSERT_TRUE(load(model, kHeader + materialList({"a.dds", "b.dds"}, 2) + geomObject(g)));
    EXPECT_EQ(part(model, 0).texture, model.aseMesh().textures.items[c.picked]) << c.material;
  }
  render::ReplaceList replaces;
  // This pair matches neither bitmap and must change nothing. The array sizes include the
  // terminator: five letters and a zero make 6.
  core::appendToPtrArray(
      replaces, new render::ReplacePair{new char16_t[2]{u'x', 0}, new char16_t[6]{u's', u'k', u'i', u'n', u'2', 0}});
  // The capital B has to match the bitmap "b", so names are compared without regard to case.
  core::appendToPtrArray(replaces,
                         new render::ReplacePair{new char16_t[2]{u'B', 0}, new char16_t[4]{u'r', u'u', u'g', 0}});
  AseModel renamed;
  ASSERT_TRUE(
      load(renamed, kHeader + materialList({"a.dds", "b.dds"}, 2) + geomObject(triangle()), u"r.ase", &replaces));
  EXPECT_EQ(platform::utf16ToUtf8(renamed.aseMesh().textureNames[1]), "rug");
  EXPECT_EQ(platform::utf16ToUtf8(renamed.aseMesh().textureNames[0]), "a");
  // The load gets the list through a pointer to const and leaves it with the caller, so the test
  // frees it here.
  render::freeReplaceList(replaces);
}

// Each block uses a fresh model and damages one thing about the materials. The geometry has to
// survive every time, and a part without a usable material id gets texture -1.
TEST_F(AseFiles, MaterialsMissingOrMiscountedOrUnread) {
  {
    AseModel model;  // no material list
    ASSERT_TRUE(load(model, kHeader + geomObject(triangle())));
    EXPECT_EQ(part(model, 0).texture, -1);
    EXPECT_EQ(part(model, 0).vertexCount, 3u);
    // Starts as all zeros so that the 1 in the last place below proves the call fills in opaque
    // black even when it answers false.
    float colour[4] = {};
    EXPECT_FALSE(model.materialColor(colour));
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 1}));
    // Seeded with 5 because the expected answer is -1: an output left untouched would show.
    render::TextureHandle first = 5;
    model.firstMaterialTexture(&first);
    EXPECT_EQ(first, -1);
  }
  {
    AseModel model;  // the count says three: the list ends false, the parts still load
    ASSERT_TRUE(load(model, kHeader + materialList({"a.dds", "b.dds"}, 3) + geomObject(triangle())));
    EXPECT_EQ(model.aseMesh().textures.count, 2u);
    ASSERT_EQ(model.aseMesh().parts.count, 1u);
    EXPECT_EQ(part(model, 0).texture, model.aseMesh().textures.items[0]);
    EXPECT_EQ(part(model, 0).vertexCount, 3u);
  }
  {
    AseModel model;  // the smoothing read meets "*" at once: face 0 names no material
    Geom g = triangle();
    g.smoothing = "";
    ASSERT_TRUE(load(model, kHeader + materialList({"a.dds"}, 1) + geomObject(g)));
    EXPECT_EQ(part(model, 0).texture, -1);
    EXPECT_EQ(part(model, 0).vertexCount, 3u) << "the face is appended all the same";
  }
  {
    AseModel model;  // face 0 lost the "*" before its material id: the next face still reads
    Geom g = triangle();
    g.faces = {{0, 1, 2}, {2, 1, 0}};
    std::string text = kHeader + materialList({"a.dds"}, 1) + geomObject(g);
    // find stops at the first match, so only face 0 is damaged. Face 1 keeps a valid material id,
    // yet the part still ends with -1, which shows that face 0 alone decides the texture.
    text.replace(text.find("*MESH_MTLID"), 1, "");
    ASSERT_TRUE(load(model, text));
    EXPECT_EQ(part(model, 0).texture, -1);
    EXPECT_EQ(part(model, 0).vertexCount, 6u);
    // With three vertices per face, vertex 3 opens face 1. Its corner a is position 2, (0, 3, -2)
    // in the file, so x is 0 and z is 3 after the swap.
    EXPECT_EQ(part(model, 0).vertices[3].x, 0.0f);
    EXPECT_EQ(part(model, 0).vertices[3].z, 3.0f) << "face 1 starts at position 2";
  }
  {
    AseModel model;  // smoothing groups as a list
    Geom g = triangle();
    // The reader has to get past the commas and the further numbers to reach the material id on
    // the same line.
    g.smoothing = "1,2,3";
    ASSERT_TRUE(load(model, kHeader + materialList({"a.dds"}, 1) + geomObject(g)));
    EXPECT_EQ(part(model, 0).texture, model.aseMesh().textures.items[0]);
  }
}

// Covers the two ways input is passed over: blocks standing ahead of the first number, and an
// object that breaks off in the middle.
TEST_F(AseFiles, NothingIsReadBeforeTheFirstIntegerAndABadBlockEndsOnlyItself) {
  {
    AseModel model;
    // The first number in this text is the material list's own count, which comes after the word
    // that opens the list. The list is therefore passed over, as is the empty object ahead of it.
    ASSERT_TRUE(
        load(model, "*GEOMOBJECT {\n}\n" + materialList({"a.dds"}, 1) + "*VERSION 1\n" + geomObject(triangle())));
    EXPECT_EQ(model.aseMesh().parts.count, 1u) << "only the object after the integer";
    EXPECT_EQ(model.aseMesh().textures.count, 0u);
  }
  {
    AseModel model;
    Geom broken = triangle();
    // The object reader stops at this word. Positions and faces were read by then, but building
    // happens at the object's end, so the part stays in the list with no vertices and the next
    // object reads normally.
    broken.extra = "\t*WIREFRAME_COLOR 0.1 0.2 0.3\n";
    ASSERT_TRUE(load(model, kHeader + geomObject(broken) + geomObject(triangle())));
    ASSERT_EQ(model.aseMesh().parts.count, 2u);
    EXPECT_FALSE(part(model, 0).built) << "stopped early: never built";
    EXPECT_EQ(part(model, 0).vertexCount, 0u);
    EXPECT_EQ(part(model, 1).vertexCount, 3u);
  }
}

// One object carries every kind of bad index and is written twice. Several faces are bad in each,
// so a total of two per message proves one line per part, not one per face or one per file.
TEST_F(AseFiles, DamagedIndicesAreCheckedWithOneLinePerPart) {
  AseModel model;
  Geom g;
  g.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Faces 1 and 2 name positions that do not exist and are dropped. Faces 0, 3 and 4 remain,
  // giving 9 vertices: 0 to 2, 3 to 5 and 6 to 8 in that order.
  g.faces = {{0, 1, 2}, {0, 7, 2}, {-1, 1, 2}, {2, 1, 0}, {0, 2, 1}};
  g.uvs = {{0.5f, 0.25f, 0}};
  g.tfaces = {{0, 9, 0}, {0, 0, 0}};                // faces 2 to 4 have none
  g.normals = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};  // faces 1 to 4 have none
  ASSERT_TRUE(load(model, kHeader + geomObject(g) + geomObject(g)));
  for (uint32_t i = 0; i < 2; ++i) {
    const AsePart& p = part(model, i);
    ASSERT_EQ(p.vertexCount, 9u) << "faces naming positions 7 and -1 are skipped";
    // Corners are not shared between faces, so the indices simply count up to the last vertex.
    EXPECT_EQ(p.indices[8], 8);
    const render::EntityVertex* v = p.vertices;
    // Corners are stored as a, c, b, so vertex 2 is corner b. Its bad texture index costs that
    // corner its coordinates, which become 0, 0, while corner a keeps 0.5, 0.25.
    EXPECT_EQ((std::vector<float>{v[0].u, v[0].v, v[2].u, v[2].v}), (std::vector<float>{0.5f, 0.25f, 0, 0}))
        << "corner b of face 0 names texture vertex 9";
    // Vertex 3 opens face 3, which has no normals in the file and gets a zero vector, not a
    // computed one.
    EXPECT_EQ((std::vector<float>{v[0].nz, v[3].nx, v[3].ny, v[3].nz}), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ((std::vector<float>{v[6].u, v[6].v}), (std::vector<float>{0, 0}));
  }
  const std::string all = log();
  EXPECT_EQ(occurrences(all, "missing positions"), 2u) << all;
  EXPECT_EQ(occurrences(all, "without texture coordinates"), 2u) << all;
  EXPECT_EQ(occurrences(all, "without normals"), 2u) << all;
}

// Each face makes three vertices of its own, so 21845 faces give 65535 and one more gives 65538.
// No count in between can occur, which makes these two the closest pair around the limit. The
// oversized part is logged once and does not stop the part after it.
TEST_F(AseFiles, APartAboveSixteenBitIndicesIsNotBuilt) {
  AseModel model;
  Geom big = triangle();
  big.faces.assign(21846, {0, 1, 2});  // 65,538 vertices
  big.tfaces.clear();
  big.normals.clear();
  Geom fits = triangle();
  fits.faces.assign(21845, {0, 1, 2});  // 65,535
  ASSERT_TRUE(load(model, kHeader + geomObject(big) + geomObject(fits)));
  EXPECT_EQ(part(model, 0).vertexCount, 0u);
  EXPECT_EQ(part(model, 1).vertexCount, 65535u);
  EXPECT_EQ(part(model, 1).indices[65534], 65534);
  EXPECT_EQ(occurrences(log(), "not built"), 1u);
}

// The lookup returns a reference even for an absent file, and that reference has to be released
// like any other. Failure shows only in the return value, with no message box.
TEST_F(AseFiles, AMissingFileLoadsNothingWithoutAMessage) {
  AseModel model;
  core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(u"absent.ase");
  EXPECT_FALSE(model.loadModel(ref, nullptr, nullptr, 99, 99, false, false));
  ref->releaseDataFileRef();
  EXPECT_TRUE(system.boxes.empty());
  // The mesh-data operation reads and discards, answering true with its outputs untouched.
  writeGameFile("mesh/m.ase", kHeader + geomObject(triangle()));
  ref = core::gGameFileSystem().findMeshFile(u"m.ase");
  // One variable stands in for both count outputs, so a write through either would replace the 77.
  uint32_t count = 77;
  render::EntityVertex* vertices = nullptr;
  EXPECT_TRUE(model.loadMeshData(ref, &count, &vertices, &count, nullptr, nullptr));
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(vertices, nullptr);
  EXPECT_EQ(model.aseMesh().parts.count, 0u);
  ref->releaseDataFileRef();
}

// The renderer's mesh calls, kept in memory.
struct MeshRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  // One created mesh. Its id is its index in meshes, and entries are never removed, so ids stay
  // valid after a release and tests can still inspect the contents.
  struct Mesh {
    std::vector<render::EntityVertex> vertices;
    std::vector<uint16_t> indices;
  };
  std::vector<Mesh> meshes;
  std::vector<std::string> draws;
  std::vector<int32_t> released;
  int32_t uploads = 0;
  render::VertexBatchWriter writer;

  // Sizes both buffers in full at creation, zero-filled, so later uploads write in place. The
  // expectations fix how the model must ask: vertices rewritten often, indices not.
  int32_t createMesh(int32_t* id, uint32_t layout, uint32_t vertices, uint32_t indices, bool dynamicVertices,
                     bool dynamicIndices, uint32_t) override {
    EXPECT_EQ(layout, 0u);
    EXPECT_TRUE(dynamicVertices);
    EXPECT_FALSE(dynamicIndices);
    meshes.push_back({std::vector<render::EntityVertex>(vertices), std::vector<uint16_t>(indices)});
    return *id = static_cast<int32_t>(meshes.size()) - 1;
  }
  render::VertexBatchWriter* lockMesh(uint32_t, int32_t id, uint32_t, bool withIndices, uint32_t) override {
    // A single writer is reused for every lock, so only one mesh can be locked at a time and the
    // returned pointer is good until the next lock.
    writer = render::VertexBatchWriter();
    writer.slotIndex = id;
    // A mesh of another layout hands out its bytes through the same pointer.
    writer.vertexWrite = reinterpret_cast<render::LitVertex*>(meshes[id].vertices.data());
    // Without the index request the pointer is null, so an upload meant to touch vertices alone
    // has nowhere to put indices.
    writer.indexWrite = withIndices ? meshes[id].indices.data() : nullptr;
    writer.indicesOpen = withIndices;
    return &writer;
  }
  void unlockMesh(render::VertexBatchWriter* w) override {
    ++uploads;
    // An upload has to fill the whole mesh. The mesh is found through slotIndex, which does not
    // depend on where the write pointer ended up.
    EXPECT_EQ(w->pendingVertices, meshes[w->slotIndex].vertices.size());
  }
  void releaseMesh(int32_t* id) override {
    // The id is noted before it is overwritten with -1, the value that marks the caller's mesh as
    // gone.
    released.push_back(*id);
    *id = -1;
  }
  std::vector<std::vector<float>> lines;  // from xyz, to xyz, colour rgba
  std::vector<std::vector<float>> boxes;  // min xyz, max xyz, colour rgba
  bool drawLine(const float* from, const float* to, const float* colour) override {
    lines.push_back({from[0], from[1], from[2], to[0], to[1], to[2], colour[0], colour[1], colour[2], colour[3]});
    return true;
  }
  bool drawBox(const float* lo, const float* hi, const float* colour, const float*, float) override {
    boxes.push_back({lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], colour[0], colour[1], colour[2], colour[3]});
    return true;
  }
  bool drawMesh(int32_t id, uint32_t vertexCount, uint32_t firstIndex, uint32_t triangles,
                render::TextureHandle texture, const float*, const float*, const float*) override {
    // One text per draw: mesh id, vertex count, first index, triangle count and texture. "0 6 0 2
    // tex 42" is mesh 0 with 6 vertices, from index 0, 2 triangles, texture 42.
    draws.push_back(std::to_string(id) + " " + std::to_string(vertexCount) + " " + std::to_string(firstIndex) + " " +
                    std::to_string(triangles) + " tex " + std::to_string(texture));
    return true;
  }
};

// Draws one model three times: without upload, with the first upload, and with a repeated upload
// and another texture. The model lives in an inner scope so that its destructor runs while the
// global renderer is still set; the release check after the scope relies on that.
TEST_F(AseFiles, DrawUploadsOnlyWhenAskedAndReleasesItsMeshes) {
  platform::d3d9::RecordingDirect3D* d3d = nullptr;
  platform::d3d9::RecordingDevice* device = nullptr;
  render_test::makeRecordingDevice(d3d, device);
  auto renderer = std::make_unique<MeshRenderer>(d3d, device);
  render::gRenderer = renderer.get();
  {
    AseModel model;
    Geom two = triangle();
    two.faces = {{0, 1, 2}, {2, 1, 0}};
    two.tfaces = {{0, 1, 2}, {2, 1, 0}};
    two.normals.push_back(two.normals[0]);
    // The empty object becomes part 0, so the drawn part is number 1 while its mesh is number 0.
    ASSERT_TRUE(load(model, kHeader + materialList({"a.dds"}, 1) + "*GEOMOBJECT {\n}\n" + geomObject(two)));
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float colour[4] = {1, 1, 1, 1};
    const render::TextureHandle own = model.aseMesh().textures.items[0];

    EXPECT_TRUE(model.drawModel(world, colour, colour, -1, 0, 0, false));
    EXPECT_EQ(renderer->uploads, 0) << "a draw without the upload flag uploads nothing";
    EXPECT_TRUE(renderer->meshes.empty());

    // Cleared so that the exact list compared below holds the next draw alone.
    renderer->draws.clear();
    EXPECT_TRUE(model.drawModel(world, colour, colour, -1, 0, 0, true));
    ASSERT_EQ(renderer->meshes.size(), 1u) << "the empty object gets no mesh";
    EXPECT_EQ(renderer->uploads, 1);
    const AsePart& p = part(model, 1);
    EXPECT_EQ(std::memcmp(renderer->meshes[0].vertices.data(), p.vertices, 6 * sizeof(render::EntityVertex)), 0);
    EXPECT_EQ(renderer->meshes[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(renderer->draws, (std::vector<std::string>{"0 6 0 2 tex " + std::to_string(own)}));

    // Wipes the stored indices behind the model's back. They stay zero after the next draw only if
    // that upload leaves indices alone.
    renderer->meshes[0].indices.assign(6, 0);
    EXPECT_TRUE(model.drawModel(world, colour, colour, 42, 0, 0, true));
    EXPECT_EQ(renderer->meshes.size(), 1u) << "made once";
    EXPECT_EQ(renderer->uploads, 2);
    EXPECT_EQ(renderer->meshes[0].indices, std::vector<uint16_t>(6, 0)) << "indices only on the first creation";
    EXPECT_EQ(renderer->draws.back(), "0 6 0 2 tex 42") << "the override";
  }
  EXPECT_EQ(renderer->released, (std::vector<int32_t>{0}));
  // The global pointer is cleared before the renderer goes away, so nothing can reach it
  // afterwards.
  render::gRenderer = nullptr;
  renderer->shutdownRenderer();
}

// Adds a recording renderer to the file fixture and makes it the global one. A test's local models
// are destroyed before TearDown runs, so they can still release their meshes through it. The
// bounding-box setting is reset here because it is global and would otherwise carry over into
// later tests.
class DebugDraws : public AseFiles {
 protected:
  void SetUp() override {
    AseFiles::SetUp();
    render_test::makeRecordingDevice(d3d, device);
    renderer = std::make_unique<MeshRenderer>(d3d, device);
    render::gRenderer = renderer.get();
  }
  void TearDown() override {
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    core::gConfig().resetConfigToDefault(cfg::kShowBoundingBox);
    AseFiles::TearDown();
  }
  platform::d3d9::RecordingDirect3D* d3d = nullptr;
  platform::d3d9::RecordingDevice* device = nullptr;
  std::unique_ptr<MeshRenderer> renderer;
};

TEST_F(DebugDraws, ABoneBoxDrawsTwentyEightBlueLinesOnlyWhenVisible) {
  render::BoneBoxDef box;
  for (int i = 0; i < 8; ++i) {
    // The three bits of i give x, y and z, so corner 5 is (1, 0, 1) and the eight corners form a
    // unit cube.
    box.transformed[i][0] = float(i & 1);
    box.transformed[i][1] = float((i >> 1) & 1);
    box.transformed[i][2] = float((i >> 2) & 1);
    box.transformed[i][3] = 1.0f;
  }
  const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  render::drawDebugBox(box, moved);
  EXPECT_TRUE(renderer->lines.empty()) << "not placed this call";
  box.visible = 1;
  render::drawDebugBox(box, moved);
  // 28 is the number of pairs among eight corners, 8 * 7 / 2; a box has just 12 edges.
  ASSERT_EQ(renderer->lines.size(), 28u);
  for (const auto& l : renderer->lines) {
    EXPECT_EQ(std::vector<float>(l.begin() + 6, l.end()), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_GE(l[0], 5.0f);
    EXPECT_GE(l[3], 5.0f) << "carried by the matrix";
  }
  // The first line joins corners 0 and 1. The matrix moves x by 5, so (0, 0, 0) to (1, 0, 0)
  // becomes (5, 0, 0) to (6, 0, 0).
  EXPECT_EQ(std::vector<float>(renderer->lines[0].begin(), renderer->lines[0].begin() + 6),
            (std::vector<float>{5, 0, 0, 6, 0, 0}));
}

TEST_F(DebugDraws, ShowBoundingBoxDrawsEachPartsBoxInYellow) {
  AseModel model;
  ASSERT_TRUE(load(model, kHeader + geomObject(triangle())));
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float colour[4] = {1, 1, 1, 1};
  model.drawModel(world, colour, colour, -1, 0, 0, true);
  EXPECT_TRUE(renderer->boxes.empty());
  // The setting is read at draw time: the same loaded model draws its box on the next call, even
  // one without an upload.
  core::gConfig().setConfigInt(cfg::kShowBoundingBox, 1);
  model.drawModel(world, colour, colour, -1, 0, 0, false);
  ASSERT_EQ(renderer->boxes.size(), 1u);
  EXPECT_EQ(renderer->boxes[0], (std::vector<float>{0, -2, 0, 2, 0, 3, 1, 1, 0, 1}));
}

// Both lists start with an entry, so the counts afterwards show that the call empties them before
// it adds anything. The two full objects surround an empty one, which must leave no gap.
TEST_F(AseFiles, BoxesPerPartUnderTheWorldMatrix) {
  AseModel model;
  Geom g = triangle();
  ASSERT_TRUE(load(model, kHeader + geomObject(g) + "*GEOMOBJECT {\n}\n" + geomObject(g)));
  const float world[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  render::ExtentBoxList list;
  const float a[3] = {0, 0, 0};
  render::appendExtentBoxFromCorners(list, a, a, 5);
  render::BoneBoxDef def;
  render::BoneBoxList defs;
  // The list holds the address of a local, so emptying it must not delete the entries.
  core::appendToPtrArray(defs, &def);
  EXPECT_TRUE(model.collectBoneBoxes(world, &list, &defs));
  EXPECT_EQ(defs.count, 0u);
  ASSERT_EQ(list.count, 2u) << "the empty object adds no box";
  for (uint32_t i = 0; i < 2; ++i) {
    const render::ExtentBox& b = list.items[i];
    // The part's box runs from (0, -2, 0) to (2, 0, 3). x is doubled and moved by 10, giving 10 to
    // 14; y moves by 20 to 18 and 20; z moves by 30 to 30 and 33.
    EXPECT_EQ((std::vector<float>{b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2]}),
              (std::vector<float>{10, 18, 30, 14, 20, 33}));
  }
}

}  // namespace
