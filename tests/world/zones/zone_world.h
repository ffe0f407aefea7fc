#pragma once
// Dungeon files whose statements name unit types, room hooks and help
// entries: a database with a few unit types by engine name, and lookups for
// the hooks "secretBonus" (1) and "closeGate" (3) and the help entry "doors" (0).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/text_helpers.h"
#include "database/dbase.h"
#include "tests/world/support/zone_file.h"
#include "world/language/room_hook_runner.h"

namespace world_testing {

inline constexpr int32_t kChestType = 10;
inline constexpr int32_t kTorchType = 11;
inline constexpr int32_t kSkeletonType = 12;
inline constexpr int32_t kGolemType = 13;

class ZoneStatementTest : public ZoneFileTest {
 protected:
  void SetUp() override {
    ZoneFileTest::SetUp();
    addType(kChestType, u"kChest");
    addType(kTorchType, u"kTorch");
    addType(kSkeletonType, u"kSkeleton");
    addType(kGolemType, u"kGolem");
    world::setRoomHookLookup([](const char16_t* name) -> int32_t {
      if (core::equalNoCase(name, u"secretBonus")) return 1;
      return core::equalNoCase(name, u"closeGate") ? 3 : -1;
    });
    world::setHelpEntryLookup(
        [](const char16_t* name) -> int32_t { return core::equalNoCase(name, u"doors") ? 0 : -1; });
  }
  void TearDown() override {
    world::setRoomHookLookup(nullptr);
    world::setHelpEntryLookup(nullptr);
    ZoneFileTest::TearDown();
    database::gDatabase().freeDatabase();
  }
  // Each text, after the prefix, as the whole of a file: the end of the
  // file ends what it was in, and the file loads without an error line.
  void expectCutFilesLoad(std::initializer_list<const char*> texts, const std::string& prefix = "") {
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      restart();
      world::DungeonDefinition& zone = load(prefix + text);
      EXPECT_EQ(zone.loaded, 1);
      EXPECT_TRUE(errors().empty());
    }
  }
  static void addType(int32_t id, const char16_t* name) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->engineName.assign(name);
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
  }
};

}  // namespace world_testing
