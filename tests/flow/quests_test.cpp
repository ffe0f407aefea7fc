// Quests: the quest file with its errors and recovery, and the forward-only
// state machine with the scripts of states 3, 4 and 5.
#include "flow/quests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/stories.h"
#include "support/script_world.h"
#include "ui/character_panel.h"
#include "ui/screen_manager.h"

namespace {

using flow_testing::ScriptTest;
using Lines = std::vector<std::string>;

class Quests : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    flow::setScriptQuests(&flow::tableScriptQuests());
    flow::clearQuests();
  }
  void TearDown() override {
    flow::clearQuests();
    flow::setScriptQuests(nullptr);
    ScriptTest::TearDown();
  }
  void load(const std::string& text) {
    flow::ScriptTextTokens tokens(text.data(), text.size(), u"_quests.txt");
    flow::compileQuests(tokens);
  }
  static flow::QuestRecord& quest(const char16_t* name) {
    flow::QuestRecord* record = flow::questByHandle(flow::questHandleByName(name));
    EXPECT_NE(record, nullptr);
    return *record;
  }
  static std::string text(const std::u16string& s) { return flow_testing::utf8(s.c_str()); }
  static Lines xp(int points) {
    return {"message 70 unit=7 points=" + std::to_string(points),
            "text \"You recieve " + std::to_string(points) + " experience points\""};
  }
  Lines setState(const char16_t* name, uint32_t state) {
    log_.clear();
    flow::setQuestState(flow::questHandleByName(name), state);
    return log_;
  }
};

constexpr const char* kTwoQuests =
    "quest first { title = \"The First\"; task = Begin; give { givexp(3); } complete { givexp(4); }\n"
    "  reward { givexp(5); } }\n"
    "quest Second { title = \"Two\"; }\n"
    "quest third { }\n";

TEST_F(Quests, HandlesFollowTheFileOrderAndNamesIgnoreCase) {
  load(kTwoQuests);
  EXPECT_TRUE(errors_.errors.empty()) << errors_.errors.front();
  const int32_t first = flow::questHandleByName(u"first");
  EXPECT_GT(first, 0);
  EXPECT_EQ(flow::questHandleByName(u"SECOND"), first + 1);
  EXPECT_EQ(flow::questHandleByName(u"third"), first + 2);
  EXPECT_EQ(flow::questHandleByName(u"fourth"), -1);
  EXPECT_EQ(flow::questByHandle(first + 3), nullptr);
  const flow::QuestRecord& q = quest(u"first");
  EXPECT_EQ(q.state, 1u);
  EXPECT_EQ(text(q.title), "The First");
  EXPECT_EQ(text(q.task), "Begin");
  EXPECT_EQ(text(quest(u"Second").title), "Two");
  EXPECT_EQ(quest(u"third").giveScript.data, nullptr);
  flow::appendQuestTask(first, u" now");
  EXPECT_EQ(text(q.task), "Begin now");
  flow::clearQuests();
  EXPECT_EQ(flow::questHandleByName(u"first"), -1);
  EXPECT_EQ(flow::questByHandle(first), nullptr);
}

TEST_F(Quests, FileErrorsAreReportedWithTheirLineAndReadingGoesOn) {
  struct Case {
    const char* name;
    const char* file;
    Lines errors;
    const char* title;  // of quest "b" afterwards, "" when it has none
  } cases[] = {
      {"a name defined twice: its entries go into no quest",
       "quest b { title = B; }\nquest b { title = Again; }\nquest c { }",
       {"Error parsing _quests.txt, quest 'b' already defined.  Invalid line 2",
        "Error parsing _quests.txt file.  Invalid line 2", "Error parsing _quests.txt file.  Invalid line 2",
        "Error parsing _quests.txt file.  Invalid line 2", "Error parsing _quests.txt file.  Invalid line 2"},
       "B"},
      {"a title without \"=\" skips to the \";\" and expects \"=\" again",
       "quest b {\ntitle Lost; = Found; }",
       {"Error parsing _quests.txt file expected '='.  Invalid line 2"},
       "Found"},
      {"a title without text",
       "quest b { title = ; = Late ; }",
       {"Error parsing _quests.txt file expected title text.  Invalid line 1"},
       "Late"},
      {"a word that is no entry",
       "quest b { title = B; colour = red; }",
       {"Error parsing _quests.txt file.  Invalid line 1", "Error parsing _quests.txt file.  Invalid line 1",
        "Error parsing _quests.txt file.  Invalid line 1"},
       "B"},
      {"no \"quest\" at file level",
       "b { }\nquest b { title = B; }",
       {"Error parsing _quests.txt file expected 'quest'.  Invalid line 1",
        "Error parsing _quests.txt file.  Invalid line 1", "Error parsing _quests.txt file.  Invalid line 1",
        "Error parsing _quests.txt file.  Invalid line 2", "Error parsing _quests.txt file.  Invalid line 2",
        "Error parsing _quests.txt file.  Invalid line 2", "Error parsing _quests.txt file.  Invalid line 2",
        "Error parsing _quests.txt file.  Invalid line 2", "Error parsing _quests.txt file.  Invalid line 2"},
       ""},
      {"a call that does not compile is dropped from its block",
       "quest b { title = B; give { nosuch(1); givexp(2); } }",
       {"Error parsing _quests.txt file.  Invalid line 1", "Error parsing _quests.txt file.  Invalid line 1",
        "Error parsing _quests.txt file.  Invalid line 1", "Error parsing _quests.txt file.  Invalid line 1"},
       "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flow::clearQuests();
    errors_.errors.clear();
    load(c.file);
    EXPECT_EQ(errors_.errors, c.errors);
    const flow::QuestRecord* b = flow::questByHandle(flow::questHandleByName(u"b"));
    if (*c.title) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(text(b->title), c.title);
    }
  }
}

TEST_F(Quests, AFileEndingInsideABlockStoresNoScript) {
  load("quest b { give { givexp(1); ");
  EXPECT_EQ(quest(u"b").giveScript.data, nullptr);
}

TEST_F(Quests, StatesMoveForwardAndRunTheScriptOfTheStateReached) {
  load(kTwoQuests);
  EXPECT_EQ(setState(u"first", 3), xp(3));
  EXPECT_EQ(setState(u"first", 3), Lines{}) << "the same state again runs nothing";
  EXPECT_EQ(setState(u"first", 4), xp(4));
  EXPECT_EQ(setState(u"first", 2), Lines{});
  EXPECT_EQ(quest(u"first").state, 4u) << "states never go back";
  flow::resetQuests();
  EXPECT_EQ(quest(u"first").state, 1u);
  EXPECT_EQ(setState(u"first", 2), Lines{});
  EXPECT_EQ(setState(u"first", 5), xp(5)) << "jumping over states runs only the reward";
  EXPECT_EQ(setState(u"third", 3), Lines{}) << "no give script";
  EXPECT_EQ(quest(u"third").state, 3u);
  EXPECT_EQ(setState(u"nobody", 3), Lines{});
}

TEST_F(Quests, ScriptsReachQuestsByNameAndThisIsTheQuestItself) {
  load(
      "quest a { give { completequest(this); } complete { givexp(8); } }\n"
      "quest b { }\n");
  const std::string check = compile("isquestcompleted(a)");
  ASSERT_NE(check, "fail");
  EXPECT_EQ(compile("isquestcompleted(nosuch)"), "fail");
  auto run = [this](const std::string& call) {
    const std::string hex = compile(call) + "ffff";
    const std::vector<uint8_t> stream = bytes(hex);
    flow::ScriptRunFlags flags;
    log_.clear();
    return flow::gScriptManager().runScript(flow::kNoQuest, -1, -1, stream.data(), static_cast<uint32_t>(stream.size()),
                                            flags);
  };
  EXPECT_EQ(run("isquestcompleted(a)"), 0);
  run("createQuest(a)");
  EXPECT_EQ(log_, xp(8)) << "give completes it through this, which runs complete";
  EXPECT_EQ(quest(u"a").state, 4u);
  EXPECT_EQ(run("isquestcompleted(a)"), 1);
  run("rewardquest(a)");
  EXPECT_EQ(run("isquestcompleted(a)"), 0) << "only state 4 is completed";
  run("questAppendTask(b, \"more\")");
  EXPECT_EQ(text(quest(u"b").task), "more");
}

TEST_F(Quests, CreatedAndExtendedQuestsReachTheQuestLog) {
  load("quest a { }\nquest b { }\n");
  auto panel = std::make_unique<ui::CharacterPanel>();
  panel->setPanelScreenId(ui::kQuestLogScreen);
  ui::CharacterPanel& log = *panel;
  ui::gScreenManager().installScreen(ui::kQuestLogScreen, std::move(panel));
  auto run = [this](const std::string& call) {
    const std::vector<uint8_t> stream = bytes(compile(call) + "ffff");
    flow::ScriptRunFlags flags;
    flow::gScriptManager().runScript(flow::kNoQuest, -1, -1, stream.data(), static_cast<uint32_t>(stream.size()),
                                     flags);
  };
  run("createQuest(b)");
  ASSERT_EQ(log.questIds.count, 1u);
  EXPECT_EQ(log.questIds.items[0], flow::questHandleByName(u"b"));
  EXPECT_EQ(log.questNewText, 1);
  log.questNewText = 0;
  run("questAppendTask(a, \"more\")");
  EXPECT_EQ(log.questNewText, 1);
  EXPECT_EQ(log.questIds.count, 1u) << "a task only marks the log";
  ui::gScreenManager().installScreen(ui::kQuestLogScreen, nullptr);
}

}  // namespace
