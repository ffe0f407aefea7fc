// The keep's chest as the game runs it: its player script read from the
// game folder, run by the activation message, its reward sent to the server.
#include <cstring>
#include <cstdlib>
#include <string>

#include "core/game_file_system.h"
#include "flow/game_script_world.h"
#include "flow/script_manager.h"
#include "tests/flow/message_world.h"
#include "tests/support/child_process.h"
#include "units/unit.h"
#include "units/unit_script_hooks.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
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

}  // namespace
