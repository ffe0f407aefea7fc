// modelinfo --vis over the build's game folder: every sample visual reads
// without a message, and the listing shows what the visual holds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"

namespace {

struct Listing {
  int exitCode = -1;
  std::string out, err;
};

Listing listVisual(const std::string& args) {
  const std::string folder = testing_support::makeTempFolder("vislisting");
  const std::string errFile = folder + "/err.txt";
  Listing l;
  std::FILE* p = popen((std::string("'") + MODELINFO_PROGRAM + "' " + args + " 2>'" + errFile + "'").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) l.out.append(buf, n);
  const int status = pclose(p);
  l.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  l.err = testing_support::readWholeFile(errFile);
  testing_support::removeFolder(folder);
  return l;
}

TEST(VisualListing, EverySampleVisualReadsWithoutAMessage) {
  const std::string visuals = testing_support::builtGameFolder() + "/visuals";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(visuals)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    const Listing l = listVisual("--vis " + name + " --animated");
    EXPECT_EQ(l.exitCode, 0);
    EXPECT_EQ(l.err, "");
    EXPECT_EQ(l.out.rfind("visual ", 0), 0u) << l.out;
  }
  EXPECT_GE(files, 19);
}

TEST(VisualListing, TheChestShowsItsReplacementDecalAndPartBoxes) {
  const Listing l = listVisual("--vis chest.vis");
  EXPECT_EQ(l.exitCode, 0);
  // The boxes are the mesh's two parts in model space, as the mesh listing gives them.
  EXPECT_EQ(l.out,
            "visual mesh \"chest.ase\"\n"
            "replace \"chestiron\" with \"chestgold\"\n"
            "decal 1 \"shadow.tex\" offset 0 0 0\n"
            "box 0 -0.6 0 -0.4 0.6 0.7 0.4\n"
            "box 1 -0.62 0.7 -0.42 0.62 0.8 0.42\n");
}

TEST(VisualListing, SlotsWithTheirLoopFlagOnlyWhenAnimated) {
  // The rock golem's sphere keeps its attack slot's settings: no file, no
  // loop, one event (the skeleton's skinned model lists no slots).
  const Listing animated = listVisual("--vis GolemRock.vis --animated");
  EXPECT_EQ(animated.exitCode, 0);
  EXPECT_NE(animated.out.find("slot 3 attack file \"\" loop 0 distance 2.5\nevent attackHit 0.6\n"), std::string::npos)
      << animated.out;
  const Listing still = listVisual("--vis golemrock.vis");
  EXPECT_NE(still.out.find("slot 3 attack file \"\" loop 1 distance 2.5\n"), std::string::npos) << still.out;
}

TEST(VisualListing, AMissingFileIsTheSphereAndNoFileAtAllFails) {
  const Listing sphere = listVisual("--vis nothing.vis");
  EXPECT_EQ(sphere.exitCode, 0);
  EXPECT_EQ(sphere.out.rfind("visual mesh \"debugsphere.ase\"\n", 0), 0u) << sphere.out;

  const std::string empty = testing_support::makeTempFolder("visempty");
  const Listing none = listVisual("--vis chest.vis --game '" + empty + "'");
  testing_support::removeFolder(empty);
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no visual for chest.vis"), std::string::npos) << none.err;

  const Listing bad = listVisual("--vis chest.vis --game /nonexistent/velmorrow");
  EXPECT_EQ(bad.exitCode, 1);
}

}  // namespace
