// Stories: the story file with its errors, the starting story, and its
// start with the title on the heads-up display.
#include "flow/stories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/quests.h"
#include "support/script_world.h"
#include "world/seams/world_seams.h"

namespace {

using flow_testing::ScriptTest;
using Lines = std::vector<std::string>;

// Writes the title into the same log as the script's effects, so that a test can check which of
// them came first.
class HudSeams : public world::WorldSeams {
 public:
  // Not owned, and used without a null test: it must be set before an announcement can arrive.
  Lines* log = nullptr;
  void addHudAnnouncement(const char16_t* text) override { log->push_back("hud \"" + flow_testing::utf8(text) + "\""); }
};

class Stories : public ScriptTest {
 protected:
  // The base comes first, since it installs the script services and the error reporter. The story
  // table is global and is emptied here as well as in TearDown, so no test depends on what another
  // one left.
  void SetUp() override {
    ScriptTest::SetUp();
    seams_.log = &log_;
    world::setWorldSeams(&seams_);
    flow::setScriptQuests(&flow::tableScriptQuests());
    flow::clearStories();
  }
  // seams_ belongs to the fixture, so its pointer has to be taken back before the fixture is
  // destroyed. The base goes last, which keeps the script services in place while stories and
  // quests are cleared.
  void TearDown() override {
    flow::clearStories();
    flow::clearQuests();
    flow::setScriptQuests(nullptr);
    world::setWorldSeams(nullptr);
    ScriptTest::TearDown();
  }
  // The name given to the tokens is the one that the expected error texts quote.
  void load(const std::string& text) {
    flow::ScriptTextTokens tokens(text.data(), text.size(), u"_story.txt");
    flow::compileStories(tokens);
  }
  // Clears the log first, so the result holds the lines of this start alone, without those of an
  // earlier one.
  Lines start() {
    log_.clear();
    flow::startStory();
    return log_;
  }
  HudSeams seams_;
};

// The order matters: the story's script runs to its end before the title is announced.
const Lines kStarted = {"message 70 unit=7 points=4", "text \"You recieve 4 experience points\"", "hud \"The Keep\""};

TEST_F(Stories, TheStartingStoryRunsItsScriptThenShowsItsTitle) {
  load("story keep { title = \"The Keep\"; givexp(4); }\nstart = keep;\n");
  EXPECT_TRUE(errors_.errors.empty());
  // The file says "keep"; the lookup finds it without regard to case.
  const int32_t keep = flow::storyHandleByName(u"KEEP");
  ASSERT_GT(keep, 0);
  EXPECT_EQ(flow::gStoryTable().startingStory, keep);
  flow::resetStories();
  EXPECT_EQ(flow::storyByHandle(keep)->state, 2u);
  EXPECT_EQ(start(), kStarted);
  EXPECT_EQ(start(), kStarted) << "a second start-story room starts it again";
  EXPECT_EQ(flow::gStoryTable().currentStory, keep);
  flow::clearStories();
  // With the table emptied there is no starting story, and startStory() does nothing.
  EXPECT_EQ(start(), Lines{});
  EXPECT_EQ(flow::storyHandleByName(u"keep"), -1);
}

TEST_F(Stories, FileErrorsAreReportedAndTheStoryTableKeepsWhatWasRight) {
  struct Case {
    const char* name;
    const char* file;
    Lines errors;
    // Whether a starting story is set in the end. Errors do not rule it out: a second "keep" is
    // reported, yet "start = keep" still finds the first.
    bool starts;
  } cases[] = {
      {"a start before its story",
       "start = keep;\nstory keep { title = K; }",
       {"Error _story.txt(1): starting story 'keep' not found",
        "Error: no starting story defined.  Bad things are guaranteed to occur"},
       false},
      {"no start at all",
       "story keep { title = K; }",
       {"Error: no starting story defined.  Bad things are guaranteed to occur"},
       false},
      {"a story defined twice",
       "story keep { title = K; }\nstory keep { title = L; }\nstart = keep;",
       {"Error parsing(2): story 'keep' already defined", "Error parsing _story.txt file.  Invalid line 2",
        "Error parsing _story.txt file.  Invalid line 2", "Error parsing _story.txt file.  Invalid line 2",
        "Error parsing _story.txt file.  Invalid line 2"},
       true},
      {"a title without \"=\"",
       "story keep { title K; = \"The Keep\"; givexp(4); }\nstart = keep;",
       {"Error parsing _story.txt file expected '='.  Invalid line 1"},
       true},
      // The skip ends among the entries of no story, which swallow the next one.
      {"an item that is no story",
       "tale x;\nstory keep { title = K; }\nstart = keep;",
       {"Error parsing _story.txt file expected 'Story'.  Invalid line 1",
        "Error parsing _story.txt file.  Invalid line 1", "Error parsing _story.txt file.  Invalid line 2",
        "Error parsing _story.txt file.  Invalid line 2", "Error parsing _story.txt file.  Invalid line 2",
        "Error parsing _story.txt file.  Invalid line 2", "Error parsing _story.txt file.  Invalid line 2",
        "Error parsing _story.txt file.  Invalid line 2", "Error _story.txt(3): starting story 'keep' not found",
        "Error: no starting story defined.  Bad things are guaranteed to occur"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one global table. Without this, "keep" from the case before would count as
    // already defined, and its starting story would still be set.
    flow::clearStories();
    errors_.errors.clear();
    load(c.file);
    // The lists are compared whole and in order, so a message too many fails as surely as a
    // missing one.
    EXPECT_EQ(errors_.errors, c.errors);
    EXPECT_EQ(flow::gStoryTable().startingStory != -1, c.starts);
  }
}

TEST_F(Stories, ATitledStoryKeepsItsFirstDefinition) {
  load("story keep { title = \"The Keep\"; givexp(4); }\nstory keep { title = Other; givexp(9); }\nstart = keep;");
  // The title and the 4 points both come from the first definition; neither "Other" nor givexp(9)
  // has got in.
  EXPECT_EQ(start(), kStarted);
}

}  // namespace
