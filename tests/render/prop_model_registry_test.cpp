// Prop models: one id per name whatever its letter case, ids that go on
// across a reset, and the lazy read of the mesh with what a missing or a
// damaged file gives.
#include <gtest/gtest.h>

#include <string>

#include "core/call_trace.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "render/model_system.h"
#include "render/prop_model_registry.h"
#include "tests/support/headless_world.h"
#include "tools/modelgen/sample_models.h"

namespace {

class PropModels : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(core::kProductName));
    // The registry is shared by the whole process, so whatever an earlier test left is dropped
    // before it is set up again.
    render::clearPropModelRegistry();
    render::initPropModelRegistry();
  }
  void TearDown() override {
    // Records go before the archives close, in the reverse order of SetUp.
    render::clearPropModelRegistry();
    core::gGameFileSystem().closeArchives();
  }
  // Stores the sample door frame under any file name, so a test can give a mesh to a prop of
  // another name. Without that sample it writes nothing.
  void writeDoorFrame(const std::string& as) {
    for (const auto& file : modelgen::sampleModelFiles()) {
      if (file.name == "doorframe.gr2") writeGameFile("mesh/" + as, std::string(file.bytes.begin(), file.bytes.end()));
    }
  }
};

TEST_F(PropModels, NamesDifferingInCaseShareAnIdAndIdsGoOnAfterAReset) {
  const int32_t frame = render::findOrAddPropModel(u"DoorFrame");
  const int32_t crenel = render::findOrAddGlobalPropModel(u"crenel");
  EXPECT_NE(frame, crenel);
  EXPECT_EQ(render::findOrAddPropModel(u"doorframe"), frame);
  // Both ways of adding search the same names, so a prop added by one is found by the other.
  EXPECT_EQ(render::findOrAddGlobalPropModel(u"DOORFRAME"), frame);
  ASSERT_NE(render::propModelById(frame), nullptr);
  // The record keeps the spelling it was first added with.
  EXPECT_EQ(std::u16string(render::propModelById(frame)->name), u"DoorFrame");
  EXPECT_EQ(render::propModelById(crenel + 1000), nullptr);

  render::clearPropModelRegistry();
  EXPECT_EQ(render::propModelById(frame), nullptr);
  render::initPropModelRegistry();
  const int32_t after = render::findOrAddPropModel(u"doorframe");
  // crenel had the highest id before the reset. Since counting goes on from there, an old id
  // cannot come to mean a new prop.
  EXPECT_GT(after, crenel) << "a reset keeps counting";
}

TEST_F(PropModels, MeshIsReadOnceAndHandedOutFromTheRecord) {
  writeDoorFrame("doorframe.gr2");
  render::PropModelRecord* record = render::propModelById(render::findOrAddPropModel(u"DOORFRAME"));
  ASSERT_NE(record, nullptr);
  uint32_t vertexCount = 0, indexCount = 0;
  render::EntityVertex* vertices = nullptr;
  uint16_t* indices = nullptr;
  render::ExtentBox box;
  ASSERT_TRUE(render::propModelMesh(record, &vertexCount, &vertices, &indexCount, &indices, &box));
  EXPECT_GT(vertexCount, 0u);
  EXPECT_GT(indexCount, 0u);
  EXPECT_EQ(indexCount % 3, 0u);
  // The pointer handed out is the record's own array, not a copy, so the caller must not free it.
  EXPECT_EQ(vertices, record->vertices);
  for (int a = 0; a < 3; ++a) EXPECT_LT(box.min[a], box.max[a]) << a;
  // Checked with ASSERT, so the first index outside the vertices ends the test.
  for (uint32_t i = 0; i < indexCount; ++i) ASSERT_LT(indices[i], vertexCount);

  // Once loaded, the file is not read again: removing it changes nothing.
  std::remove((gameFolder + "/mesh/doorframe.gr2").c_str());
  render::EntityVertex* again = nullptr;
  EXPECT_TRUE(render::propModelMesh(record, &vertexCount, &again, &indexCount, &indices, &box));
  EXPECT_EQ(again, vertices);
}

TEST_F(PropModels, MissingMeshIsLookedUpOnEachRequest) {
  render::PropModelRecord* record = render::propModelById(render::findOrAddPropModel(u"crenel"));
  uint32_t vertexCount = 7;
  // Outputs that the caller does not want may be null.
  EXPECT_FALSE(render::propModelMesh(record, &vertexCount, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(render::propModelMesh(record, &vertexCount, nullptr, nullptr, nullptr, nullptr));
  // A missing file leaves loaded at 0, which is why the next request looks for it again.
  EXPECT_EQ(record->loaded, 0);
  EXPECT_EQ(vertexCount, 7u) << "nothing handed out";
  writeDoorFrame("crenel.gr2");
  EXPECT_TRUE(render::propModelMesh(record, &vertexCount, nullptr, nullptr, nullptr, nullptr))
      << "the file that appeared later is found";
  EXPECT_GT(vertexCount, 0u);
}

TEST_F(PropModels, DamagedMeshAnswersFalseOnceThenAnEmptyMesh) {
  writeGameFile("mesh/broken.gr2", "glTF but not really");
  render::PropModelRecord* record = render::propModelById(render::findOrAddPropModel(u"broken"));
  // Starting at 9 shows that the second call really writes the zeros.
  uint32_t vertexCount = 9, indexCount = 9;
  render::EntityVertex* vertices = nullptr;
  uint16_t* indices = nullptr;
  EXPECT_FALSE(render::propModelMesh(record, &vertexCount, &vertices, &indexCount, &indices, nullptr));
  // Unlike a missing file, a damaged one is not tried again: the first request fails and later
  // ones succeed with nothing in them. Callers must therefore cope with zero counts and null
  // arrays even when the answer is true.
  EXPECT_TRUE(render::propModelMesh(record, &vertexCount, &vertices, &indexCount, &indices, nullptr));
  EXPECT_EQ(vertexCount, 0u);
  EXPECT_EQ(indexCount, 0u);
  EXPECT_EQ(vertices, nullptr);
  EXPECT_EQ(indices, nullptr);
}

}  // namespace
