#pragma once
// A game folder whose dungeon.txt declares the zones "keep" (keep.dun) and
// "annex" (annex.dun) and the culture "stone" (stone.cul), for the readers
// of dungeon files. Each load writes keep.dun anew and reads it once.
#include <string>
#include <vector>

#include "tests/world/support/game_folder.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/dungeon_txt.h"
#include "world/zones/dungeon_file.h"

namespace world_testing {

class ZoneFileTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    restart();
  }
  void TearDown() override {
    world::clearDungeonRegistry();
    GameFolderTest::TearDown();
  }

  // A fresh registry with the declarations read, and no lines.
  void restart() {
    world::clearDungeonRegistry();
    write("dungeon", "dungeon.txt",
          "zone \"keep\" \"keep.dun\" \"The Keep\" ;\n"
          "zone \"annex\" \"annex.dun\" \"The Annex\" ;\n"
          "culture \"stone\" \"stone.cul\" \"Stone\" ;\n");
    write("dungeon", "stone.cul", "rooms { panelwidth = 2.5 ; panelsX = 4 ; }\n");
    ASSERT_TRUE(world::readDungeonTxt());
    clearLines();
  }

  static world::DungeonDefinition& keep() { return *world::gDungeonRegistry().zones.items[0]; }
  // Writes keep.dun and reads it; the file is read to its end.
  world::DungeonDefinition& load(const std::string& text) {
    write("dungeon", "keep.dun", text);
    EXPECT_TRUE(world::loadDungeonFile(keep()));
    return keep();
  }
  // The reader's lines for keep.dun, each as "<line>: <text>".
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    const std::string head = "keep.dun(";
    for (const std::string& line : lines()) {
      const size_t close = line.find("): error - ");
      if (line.rfind(head, 0) == 0 && close != std::string::npos) {
        out.push_back(line.substr(head.size(), close - head.size()) + ": " + line.substr(close + 11));
      } else {
        out.push_back(line);
      }
    }
    return out;
  }
  static world::RoomDefinition& room(uint32_t index) { return *keep().roomDefinitions.items[index]; }
};

}  // namespace world_testing
