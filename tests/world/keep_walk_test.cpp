// The sample keep walked through the built game folder with the real
// loaders and builders: every room definition is reached, portals carry by
// opposite translations, walks repeat from equal channel states and differ
// from others, and whatever the data names that the folder lacks fails the
// walk with its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/world/support/keep_walk.h"

namespace {

namespace d3d9 = platform::d3d9;
using world_testing::KeepWalk;
using world_testing::KeepWalkWorld;

constexpr int kOpenings = 16;
// Enough for the galleries, two hops and five rooms beyond the keep.
constexpr int kGalleryOpenings = 80;

// A walk world on a recording device; image loaders get recording
// reference devices too.
struct RecordedWalk {
  d3d9::RecordingDirect3D* direct3D = new d3d9::RecordingDirect3D();
  std::string docs = testing_support::makeTempFolder("walkdocs");
  std::unique_ptr<KeepWalkWorld> world;

  explicit RecordedWalk(const std::string& game) {
    d3d9::PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = p.backBufferHeight = 64;
    p.backBufferFormat = d3d9::D3DFMT_X8R8G8B8;
    p.swapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
    d3d9::Device9* device = nullptr;
    direct3D->createDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr, d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    d3d9::provideDirect3DExport();
    d3d9::installDirect3DFactory([] { return new d3d9::RecordingDirect3D(); });
    world = std::make_unique<KeepWalkWorld>(game, docs, direct3D, device);
  }
  ~RecordedWalk() {
    world.reset();
    d3d9::installDirect3DFactory(nullptr);
    testing_support::removeFolder(docs);
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(KeepWalk, ReachesEveryRoomOfTheKeepTheAnnexAndTheGalleriesWithoutAProblem) {
  RecordedWalk w(testing_support::builtGameFolder());
  ASSERT_TRUE(w.world->ready);
  // The passage's east exit, the hop into the annex, is there half the
  // time: walks from a few states find it.
  std::set<std::string> built;
  for (uint32_t state = 1; state <= 6; ++state) {
    SCOPED_TRACE(state);
    const KeepWalk walk = w.world->walk(state, kGalleryOpenings);
    EXPECT_TRUE(walk.problems.empty()) << joined(walk.problems);
    EXPECT_EQ(walk.openings, kGalleryOpenings) << "every room leads on";
    built.insert(walk.definitionsBuilt.begin(), walk.definitionsBuilt.end());
  }
  EXPECT_EQ(built, (std::set<std::string>{"keep/gatehall", "keep/passage", "keep/stair", "keep/cellar", "keep/study",
                                          "annex/annexhall", "galleries/lintelhall", "galleries/ogivegallery",
                                          "galleries/roundroom", "galleries/crenelcourt", "galleries/merloncourt"}));
}

TEST(KeepWalk, ThePassageAndTheStudyAreVaultedUpToTheirWallTops) {
  RecordedWalk w(testing_support::builtGameFolder());
  ASSERT_TRUE(w.world->ready);
  // The passage is the keep's only Barrel room, the study its only MultiBarrel one.
  std::set<uint32_t> seen;
  for (uint32_t state = 1; state <= 6; ++state) {
    const KeepWalk walk = w.world->walk(state, kOpenings);
    ASSERT_TRUE(walk.problems.empty()) << joined(walk.problems);
    const world::DungeonInstance* instance = world::dungeonAt(world::gDungeonRegistry().currentIndex);
    ASSERT_NE(instance, nullptr);
    for (const auto& room : instance->rooms) {
      if (!room || (room->plan.ceilingStyle != 0x40 && room->plan.ceilingStyle != 0x100)) continue;
      const bool passage = room->plan.ceilingStyle == 0x40;
      SCOPED_TRACE(passage ? "passage" : "study");
      seen.insert(room->plan.ceilingStyle);
      EXPECT_GT(room->drawRanges[world::kCeilingRange].triangleCount, 0);
      // The crown, 1 m above the springing, meets the wall tops.
      EXPECT_FLOAT_EQ(room->plan.box.max.y - room->plan.box.min.y, passage ? 4.0f : 6.0f);
      EXPECT_FLOAT_EQ(room->plan.ceilingSpanAngle, passage ? 3.0f : 5.0f);
    }
    EXPECT_EQ(platform::utf16ToUtf8(w.world->system.debugOutput).find("is not available"), std::string::npos);
  }
  EXPECT_EQ(seen, (std::set<uint32_t>{0x40, 0x100}));
}

TEST(KeepWalk, EqualChannelStatesRepeatTheWalkAndOthersChangeIt) {
  RecordedWalk w(testing_support::builtGameFolder());
  ASSERT_TRUE(w.world->ready);
  const KeepWalk first = w.world->walk(777, kOpenings);
  const KeepWalk again = w.world->walk(777, kOpenings);
  EXPECT_EQ(joined(first.trace), joined(again.trace));
  ASSERT_GT(first.trace.size(), 10u);
  int differing = 0;
  for (uint32_t state : {778u, 4242u, 99991u})
    differing += joined(w.world->walk(state, kOpenings).trace) != joined(first.trace);
  EXPECT_EQ(differing, 3) << "every other state gives another walk";
}

// The built game folder but for one data file: the folder holding it is
// copied without it (or with the file's text changed), its archive left
// out, everything else linked.
struct GameFolderLacking {
  std::string folder = testing_support::makeTempFolder("walkgame");
  GameFolderLacking(const std::string& kind, const std::string& file, const std::string& cutFrom = "",
                    const std::string& cutTo = "") {
    namespace fs = std::filesystem;
    const fs::path game = testing_support::builtGameFolder();
    for (const auto& entry : fs::directory_iterator(game)) {
      const std::string name = entry.path().filename().string();
      if (name == kind || name == kind + ".tmb" || name == "velmorrow") continue;
      fs::create_symlink(entry.path(), fs::path(folder) / name);
    }
    fs::create_directories(fs::path(folder) / kind);
    for (const auto& entry : fs::directory_iterator(game / kind)) {
      const fs::path to = fs::path(folder) / kind / entry.path().filename();
      if (entry.path().filename() != file) {
        fs::copy_file(entry.path(), to);
      } else if (!cutFrom.empty()) {
        std::string text = testing_support::readWholeFile(entry.path().string());
        const size_t from = text.find(cutFrom);
        const size_t to_ = text.find(cutTo, from);
        if (from != std::string::npos && to_ != std::string::npos) text.erase(from, to_ + cutTo.size() - from);
        testing_support::writeWholeFile(to.string(), text);
      }
    }
  }
  ~GameFolderLacking() { testing_support::removeFolder(folder); }
};

TEST(KeepWalk, WhatTheDataNamesButTheFolderLacksFailsTheWalkByName) {
  struct Case {
    const char* kind;
    const char* file;
    const char* cutFrom;
    const char* cutTo;
    const char* named;
  } cases[] = {
      {"materials", "stonewall.tex", "", "", "stonewall.tex"},
      {"texturesEnv", "stoneceiling.dds", "", "", "stoneceiling.dds"},
      {"mesh", "wall_block_b.gr2", "", "", "wall_block_b.gr2"},
      {"database", "units-props.txt", "unit kBarrel", "}\n", "Barrel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GameFolderLacking game(c.kind, c.file, c.cutFrom, c.cutTo);
    RecordedWalk w(game.folder);
    const KeepWalk walk = w.world->walk(12345, kOpenings);
    const std::string problems = joined(walk.problems);
    EXPECT_NE(problems.find(c.named), std::string::npos) << problems;
  }
}

}  // namespace
