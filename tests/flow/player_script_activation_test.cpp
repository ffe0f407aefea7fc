// The keep's chest as the game runs it: its player script read from the
// game folder, run by the activation message, its reward sent to the server.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/game_file_system.h"
#include "flow/game_script_world.h"
#include "flow/script_manager.h"
#include "flow/world_files.h"
#include "tests/flow/message_world.h"
#include "tests/support/child_process.h"
#include "units/unit.h"
#include "units/unit_script_hooks.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/seams/world_seams.h"

namespace {

constexpr int32_t kPlayer = 3;
constexpr int32_t kChest = 5;

struct Player : units::UnitServices {
  int32_t localPlayerId() const override { return kPlayer; }
};

struct Seams : world::WorldSeams {
  std::vector<std::string> messages;
  int32_t playerUnitId() const override { return kPlayer; }
  void addMessage(const char16_t* text) override { messages.push_back(platform::utf16ToUtf8(text)); }
};

class ChestActivation : public flow_testing::MessageWorld {
 protected:
  void SetUp() override {
    system_.moduleFileName = platform::utf8ToUtf16(std::string(std::getenv("VELMORROW_GAME_DIR")) + "/velmorrow");
    system_.documentsFolder = platform::utf8ToUtf16(documents_);
    MessageWorld::SetUp();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    units::setUnitServices(&services_);
    world::setWorldSeams(&seams_);
    flow::setScriptWorld(&flow::gameScriptWorld());
    units::setUnitScriptHooks(&flow::worldFileScriptHooks());
    for (int32_t id : {kPlayer, kChest}) {
      auto* unit = new units::Unit();
      unit->unitId = id;
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    }
  }
  void TearDown() override {
    flow::gScriptManager().clear();
    units::setUnitScriptHooks(nullptr);
    flow::setScriptWorld(nullptr);
    world::setWorldSeams(nullptr);
    units::setUnitServices(nullptr);
    MessageWorld::TearDown();
  }
  void activate() {
    uint8_t answer[28] = {53, 0, 28};
    std::memcpy(answer + 16, &kChest, 4);
    client_.receiveMessage(answer);
    client_.processClientMessages();
  }

  std::string documents_ = testing_support::makeTempFolder("chestdocs");
  Player services_;
  Seams seams_;
};

TEST_F(ChestActivation, TheFirstActivationSendsTenPointsAndShowsItsTextsTheSecondRunsNothing) {
  units::Unit& chest = *units::gUnitTable().unitAt(kChest);
  chest.scripts.playerScript = units::compileUnitScript(u"chest.wld", kChest, true);
  ASSERT_NE(chest.scripts.playerScript, -1);
  activate();
  const auto sent = queued();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type(), 70);
  EXPECT_EQ(sent[0].id(16), kPlayer);
  EXPECT_EQ(sent[0].id(20), 10);
  EXPECT_EQ(seams_.messages, (std::vector<std::string>{"You recieve 10 experience points", "You recieve 5 gold",
                                                       "You feel rejuvenated!"}));
  activate();
  EXPECT_EQ(queued().size(), 1u);
  EXPECT_EQ(seams_.messages.size(), 3u);
  units::releaseUnitScript(chest.scripts.playerScript, kChest);
  EXPECT_EQ(chest.scripts.playerScript, -1);
  EXPECT_EQ(flow::gScriptManager().scripts.count, 0u);
}

TEST_F(ChestActivation, TheGameWorldChangesThePlayerAndAnswersFromTheCurrentInstance) {
  auto* instance = new world::DungeonInstance;
  std::memcpy(instance->name, u"keep", 5 * sizeof(char16_t));
  instance->liveMonsters = 4;
  instance->deadMonsters = 1;
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);
  units::Unit& player = *units::gUnitTable().unitAt(kPlayer);
  player.current.healthMax = 50.0f;
  player.current.health = player.stats.health = 3.0f;
  player.current.manaMax = 20.0f;
  player.current.mana = player.stats.mana = 1.0f;
  const std::string text =
      "default { rejuvenate(); giveMasteryPoints(2); giveTalentPoints(3); setNotifyState(questInProgress);\n"
      "  if (ZoneLiveMonsterCount(\"KEEP\") == 4) { giveTalentPoints(10); }\n"
      "  if (ZoneDeadMonsterCount(\"keep\") != 1) { giveTalentPoints(100); }\n"
      "  if (ZoneDeadMonsterCount(\"nowhere\") == -1) { giveMasteryPoints(5); } }";
  flow::ScriptTextTokens tokens(text.data(), text.size(), u"probe.wld");
  units::Unit& chest = *units::gUnitTable().unitAt(kChest);
  chest.scripts.playerScript = flow::compileWorldFile(kChest, u"probe.wld", tokens, true);
  EXPECT_EQ(instance->scriptedUnits, (std::vector<int32_t>{kChest}));
  units::runUnitScript(chest.scripts.playerScript, kChest);
  EXPECT_EQ(player.current.health, 50.0f);
  EXPECT_EQ(player.stats.health, 50.0f);
  EXPECT_EQ(player.current.mana, 20.0f);
  EXPECT_EQ(player.stats.mana, 20.0f);
  EXPECT_EQ(player.skills.masteryPoints, 7u);
  EXPECT_EQ(player.skills.talentPoints, 13u);
  EXPECT_EQ(chest.scripts.notifyState, 2);
  units::releaseUnitScript(chest.scripts.playerScript, kChest);
  EXPECT_TRUE(instance->scriptedUnits.empty());
}

}  // namespace
