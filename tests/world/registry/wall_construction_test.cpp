// walls.txt: the table read once a game, its recovery from bad tokens, the
// piece choice on the Terrain channel and the preparation of a piece's mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/model.h"
#include "tests/world/support/game_folder.h"
#include "tests/world/support/terrain_channel.h"
#include "world/registry/wall_construction.h"

namespace {

using world::WallConstruction;
using world::WallPiece;

// Gives the names in list order, so one comparison checks count, content and order.
std::vector<std::string> pieceNames(const core::PtrArray<WallPiece>& list) {
  std::vector<std::string> out;
  for (uint32_t k = 0; k < list.count; ++k) out.push_back(platform::utf16ToUtf8(list.items[k]->name));
  return out;
}

// The table is global and is filled from walls.txt by the first getWallConstruction after a clear.
// A test therefore writes its file first and asks for an entry afterwards; a file written later is
// not seen until the next clear.
class WallsTxt : public world_testing::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    world::clearWallConstructionTable();
  }
  void TearDown() override {
    world::clearWallConstructionTable();
    // Some tests install a model maker. It is removed here so that a later test does not find one
    // it never asked for.
    render::gAnimationSystem().setModelMaker(nullptr);
    GameFolderTest::TearDown();
  }
};

// Style 1 is RoughOblong and style 0 FinishedBeveledOblong. The unknown Marble falls back to 0, so
// its broken list and the standard list of the last construction end up in the same entry.
TEST_F(WallsTxt, ListsFillTheEntryOfTheirStyle) {
  const std::string longName(300, 'w');
  write("database", "walls.txt",
        "construction RoughOblong {\n"
        "  standard { \"rough1.gr2\" \"rough2.gr2\" }\n"
        "  missing { \"gap.gr2\" }\n"
        "}\n"
        "construction Marble { broken { \"" +
            longName +
            "\" } }\n"
            "construction FinishedBeveledOblong { standard { \"fine.gr2\" } }\n");
  const WallConstruction& rough = world::getWallConstruction(1);
  EXPECT_EQ(pieceNames(rough.standard), (std::vector<std::string>{"rough1.gr2", "rough2.gr2"}));
  EXPECT_TRUE(rough.broken.count == 0);
  EXPECT_EQ(pieceNames(rough.missing), (std::vector<std::string>{"gap.gr2"}));
  const WallConstruction& fine = world::getWallConstruction(0);
  EXPECT_EQ(pieceNames(fine.standard), (std::vector<std::string>{"fine.gr2"}));
  // An unknown style fills style 0, the name cut to the piece's 259 units.
  EXPECT_EQ(pieceNames(fine.broken), (std::vector<std::string>{longName.substr(0, 259)}));
  EXPECT_EQ(rough.lastPick, -1);
  EXPECT_FALSE(fine.standard.items[0]->prepared) << "meshes wait for their first pick";
  // The complaint about the unknown style goes to the log only, so lines() stays empty.
  EXPECT_TRUE(lines().empty());
  EXPECT_NE(logText().find("error"), std::string::npos) << "the converter's line for the unknown style";
}

// Every token skipped on the way to the next "construction" gives a report of its own, so one
// stray ';' costs four lines. The construction that follows is read normally.
TEST_F(WallsTxt, ATokenOutOfPlaceSkipsToTheNextConstruction) {
  write("database", "walls.txt",
        "construction RoughOblong { standard { \"a\" ; \"b\" } }\n"
        "construction FinishedBeveledOblong { broken { \"c\" } }\n"
        "construction 4 { }\n");
  // "a" was stored before the stray token and stays; "b" came after it and is lost.
  EXPECT_EQ(pieceNames(world::getWallConstruction(1).standard), (std::vector<std::string>{"a"}));
  EXPECT_EQ(pieceNames(world::getWallConstruction(0).broken), (std::vector<std::string>{"c"}));
  std::vector<std::string> expected(4, "walls.txt(1): error parsing file");  // ";" "b" "}" "}"
  expected.insert(expected.end(), 3, "walls.txt(3): error parsing file");    // "4" "{" "}"
  EXPECT_EQ(lines(), expected);
}

TEST_F(WallsTxt, TheFileIsReadOnceAGameAndAgainAfterAReset) {
  // The first call counts as the one reading even though the file cannot be opened, so the second
  // neither tries nor reports again.
  EXPECT_EQ(world::getWallConstruction(0).standard.count, 0u);
  EXPECT_EQ(world::getWallConstruction(0).standard.count, 0u);
  EXPECT_EQ(lines(), (std::vector<std::string>{"Error - unable to open database file <GAME/database/walls.txt>"}))
      << "a missing file is reported once";

  write("database", "walls.txt", "construction RoughOblong { standard { \"a\" } }\n");
  EXPECT_EQ(world::getWallConstruction(1).standard.count, 0u) << "not read again in the same game";
  world::clearWallConstructionTable();
  EXPECT_EQ(pieceNames(world::getWallConstruction(1).standard), (std::vector<std::string>{"a"}));
  write("database", "walls.txt", "construction RoughOblong { standard { \"b\" \"c\" } }\n");
  world::clearWallConstructionTable();
  // The piece "a" is gone: a reset drops the old lists instead of adding to them.
  EXPECT_EQ(pieceNames(world::getWallConstruction(1).standard), (std::vector<std::string>{"b", "c"}));
}

// Pieces of a fake mesh: each model made hands out the same triangle.
struct TriangleModel : render::EmptyModel {
  // Static because a new model is made for each load and the tests hold no pointer to one. Tests
  // that check it set it to 0 first.
  static inline int made = 0;
  // Hands out newly allocated arrays and keeps no pointer to them. The lowest coordinates are 2, 1
  // and 3, so none of the positions starts at the origin before preparation.
  bool loadMeshData(const core::DataFileRef* file, uint32_t* vertexCount, render::EntityVertex** vertices,
                    uint32_t* indexCount, uint16_t** indices, float box[6]) override {
    // The file must have been found before a model is asked to load it.
    EXPECT_NE(file->source, core::kDataFileMissing);
    *vertexCount = 3;
    *vertices =
        new render::EntityVertex[3]{{2, 1, 3, 0, 1, 0, 0, 0}, {5, 4, 3, 0, 1, 0, 1, 0}, {3, 7, 9, 0, 1, 0, 0, 1}};
    *indexCount = 3;
    *indices = new uint16_t[3]{0, 1, 2};
    for (int k = 0; k < 6; ++k) box[k] = 99.0f;  // the piece takes its box from the positions
    return true;
  }
};
// Counts the models made, which tells a first preparation from a repeated one.
render::Model* makeTriangle(int32_t kind) {
  EXPECT_EQ(kind, render::kGrannyModel);
  ++TriangleModel::made;
  return new TriangleModel;
}

class WallPieces : public WallsTxt {
 protected:
  // Writes a table with one standard list and reads it at once. Clearing drops the pieces of an
  // earlier call, so each case starts with unprepared pieces; an empty list of names gives an
  // entry without pieces.
  WallConstruction& entryOf(std::initializer_list<const char*> names) {
    std::string text = "construction FinishedBeveledOblong { standard {";
    for (const char* name : names) text += std::string(" \"") + name + "\"";
    write("database", "walls.txt", text + " } }\n");
    world::clearWallConstructionTable();
    return world::getWallConstruction(0);
  }
  // A Terrain state whose next piece draws out of two give these indices
  // (a draw below 0.5 gives 0).
  static uint32_t stateDrawing(const std::vector<int>& indices) {
    for (uint32_t state = 1;; ++state) {
      const auto draws = world_testing::terrainDrawsFrom(state, static_cast<uint32_t>(indices.size()));
      bool match = true;
      for (size_t k = 0; k < indices.size(); ++k) match = match && ((draws[k] < 0.5f) == (indices[k] == 0));
      if (match) return state;
    }
  }
};

TEST_F(WallPieces, OnePieceIsAlwaysPickedWithoutADraw) {
  WallConstruction& entry = entryOf({"only"});
  // Even 5, which lies outside a list of one, must not matter.
  for (int32_t last : {-1, 0, 5}) {
    entry.lastPick = last;
    world_testing::setTerrainState(1234);
    EXPECT_EQ(world::pickWallPiece(entry), entry.standard.items[0]);
    // An unchanged state proves that nothing was drawn, so later choices on the channel are not
    // shifted.
    EXPECT_EQ(world_testing::terrainState(), 1234u);
  }
  // An empty list gives null, which a caller has to expect.
  EXPECT_EQ(world::pickWallPiece(entryOf({})), nullptr);
}

// With last pick 0 and draws 0, 0, 0, 1, three repeats are thrown away and the fourth draw picks
// 1. With ten zeros the drawing stops after the tenth, and index 1 is taken without an eleventh.
TEST_F(WallPieces, NeverThePieceOfTheLastPickWhileThereIsAnother) {
  const std::vector<int> tenZeros(10, 0), tenOnes(10, 1);
  struct Case {
    int32_t lastPick;
    // Its length is also the number of draws the pick may use up.
    std::vector<int> drawn;  // the indices the draws give, in order
    int32_t picked;
  } cases[] = {
      {0, {1}, 1},     {0, {0, 0, 0, 1}, 1}, {0, tenZeros, 1},  // ten repeats: the lowest other index
      {1, tenOnes, 0}, {-1, {0}, 0},                            // nothing picked yet: any draw will do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "last " << c.lastPick << ", " << c.drawn.size() << " draws");
    WallConstruction& entry = entryOf({"p0", "p1"});
    entry.lastPick = c.lastPick;
    const uint32_t state = stateDrawing(c.drawn);
    world_testing::setTerrainState(state);
    EXPECT_EQ(world::pickWallPiece(entry), entry.standard.items[c.picked]);
    EXPECT_EQ(entry.lastPick, c.picked);
    EXPECT_EQ(world_testing::terrainDrawsSince(state), static_cast<int64_t>(c.drawn.size())) << "at most ten draws";
  }
  WallConstruction& entry = entryOf({"p0", "p1"});
  entry.lastPick = 1;
  world::resetWallPieceChoice(entry);
  EXPECT_EQ(entry.lastPick, -1);
}

// The positions are (2,1,3), (5,4,3) and (3,7,9), so the minimum (2,1,3) is taken off each. The
// first vertex lands on the origin, the last on (1,6,6), and the box reaches from zero to (3,6,6).
TEST_F(WallPieces, APreparedPieceIsMovedToStartAtTheOrigin) {
  render::gAnimationSystem().setModelMaker(makeTriangle);
  TriangleModel::made = 0;
  write("mesh", "tri.gr2", "mesh bytes");
  WallPiece* piece = world::pickWallPiece(entryOf({"tri.gr2"}));
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(piece->prepared);
  ASSERT_EQ(piece->vertexCount, 3u);
  EXPECT_EQ(piece->indexCount, 3u);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(piece->boxMin[a], 0.0f);
  EXPECT_EQ(std::vector<float>(piece->boxMax, piece->boxMax + 3), (std::vector<float>{3, 6, 6}));
  const render::EntityVertex* v = piece->vertices;
  EXPECT_EQ((std::vector<float>{v[0].x, v[0].y, v[0].z, v[2].x, v[2].y, v[2].z}),
            (std::vector<float>{0, 0, 0, 1, 6, 6}));
  EXPECT_EQ(v[1].u, 1.0f) << "only positions move";
  // With one piece in the list this picks the same piece again, which must not load its mesh a
  // second time.
  world::pickWallPiece(world::getWallConstruction(0));
  EXPECT_EQ(TriangleModel::made, 1) << "prepared once";
  EXPECT_TRUE(lines().empty());
}

// A piece counts as prepared once the attempt was made, whether or not it found a mesh. Callers
// must check the vertex count and not rely on the flag alone.
TEST_F(WallPieces, AMissingMeshLeavesThePieceEmptyForGood) {
  render::gAnimationSystem().setModelMaker(makeTriangle);
  TriangleModel::made = 0;
  WallConstruction& entry = entryOf({"absent.gr2"});
  WallPiece* piece = world::pickWallPiece(entry);
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(piece->prepared);
  write("mesh", "absent.gr2", "mesh bytes");
  world::pickWallPiece(entry);
  // Zero also shows that no model is made before the file has been found.
  EXPECT_EQ(TriangleModel::made, 0) << "not retried once the file appears";
  EXPECT_EQ(piece->vertexCount, 0u);
  EXPECT_EQ(piece->vertices, nullptr);
  EXPECT_EQ(std::vector<float>(piece->boxMax, piece->boxMax + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(lines().empty()) << "the mesh lookup reports nothing";
}

// The mesh file exists, but no maker is installed. The piece ends up as it does with a missing
// file: prepared, without vertices and with a zero box.
TEST_F(WallPieces, WithoutAModelReaderAPieceStaysEmpty) {
  write("mesh", "tri.gr2", "mesh bytes");
  WallPiece* piece = world::pickWallPiece(entryOf({"tri.gr2"}));
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(piece->prepared);
  EXPECT_EQ(piece->vertexCount, 0u);
  EXPECT_EQ(std::vector<float>(piece->boxMax, piece->boxMax + 3), (std::vector<float>{0, 0, 0}));
}

TEST_F(WallPieces, AMeshNameLeavingTheMeshFolderIsRefused) {
  render::gAnimationSystem().setModelMaker(makeTriangle);
  TriangleModel::made = 0;
  // The file really exists beside the mesh folder, so the empty piece comes from the refused name
  // and not from a failed search.
  testing_support::writeWholeFile(game_ + "/outside.gr2", "mesh bytes");
  WallPiece* piece = world::pickWallPiece(entryOf({"../outside.gr2"}));
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->vertexCount, 0u);
  EXPECT_EQ(TriangleModel::made, 0);
  // Unlike a mesh that is merely missing, a refused name is reported.
  EXPECT_EQ(lines(), (std::vector<std::string>{"Error - refused data file name <../outside.gr2>: a data file is "
                                               "named without '/', '\\', ':' or '..'"}));
}

}  // namespace
