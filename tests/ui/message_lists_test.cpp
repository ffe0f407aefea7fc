// The notice and message lists: their phases, placement, the six-a-frame
// limit, the trim, the bounded text, front-end screens and the clears.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "tests/ui/ui_fixture.h"
#include "ui/message_list.h"
#include "ui/notice_list.h"
#include "ui/screen.h"
#include "ui/screen_manager.h"

namespace {

// One call to the drawer, with the text copied so that it can still be compared after the list has
// freed its record.
struct Line {
  render::TextRect rect;
  int32_t alignment;
  std::string text;
  float alpha, shadowAlpha;
};

// The drawer is a plain function, so it finds the running fixture's lines through this pointer. It
// is null between tests.
std::vector<Line>* gLines = nullptr;

// Replaces the real drawer, so no test needs a font. The colours are checked on each call, and
// only the two alphas are kept because they carry the fade.
void recordLine(const render::TextRect& rect, int32_t alignment, const char16_t* text, const float colour[4],
                const float shadow[4]) {
  EXPECT_EQ(colour[0] + colour[1] + colour[2], 3.0f) << "white text";
  EXPECT_EQ(shadow[2], 1.0f) << "blue shadow";
  gLines->push_back({rect, alignment, platform::utf16ToUtf8(text), colour[3], shadow[3]});
}

// Both lists are global, so each test puts its own drawer in and leaves the lists empty behind it.
struct MessageLists : ui_test::UiFixture {
  std::vector<Line> lines;
  void SetUp() override {
    UiFixture::SetUp();
    gLines = &lines;
    ui::setNoticeDrawer(recordLine);
  }
  void TearDown() override {
    // The drawer is removed before the pointer it writes through is cleared.
    ui::setNoticeDrawer(nullptr);
    gLines = nullptr;
    ui::clearMessages();
    ui::clearNotices();
    UiFixture::TearDown();
  }
  // One frame of the message list at the real frame time.
  std::vector<Line> messageFrame(float dt) {
    // Earlier lines are dropped first, so the result holds this frame alone. It is returned as a
    // copy and survives the next frame.
    lines.clear();
    tick(dt);
    ui::updateMessages();
    return lines;
  }
  std::vector<Line> noticeFrame(float dt) {
    lines.clear();
    tick(dt);
    // The trim runs before drawing, so a surplus notice is gone before it could be shown.
    ui::trimNotices();
    ui::drawNotices();
    return lines;
  }
};

TEST_F(MessageLists, AMessageFadesInHoldsAndFadesOutAtTheLowerCentre) {
  ui::addMessage(u"The gate hall of the keep");
  std::vector<float> alphas;
  int frames = 0;
  // The cap ends the test even if the message never goes away.
  for (; frames < 100; ++frames) {
    const auto drawn = messageFrame(0.1f);
    if (drawn.empty()) break;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect, (render::TextRect{0, 614, 1024, 634})) << "top trunc(0.8 x 768)";
    EXPECT_EQ(drawn[0].alignment, 3) << "centred";
    EXPECT_EQ(drawn[0].text, "The gate hall of the keep");
    EXPECT_EQ(drawn[0].shadowAlpha, drawn[0].alpha);
    alphas.push_back(drawn[0].alpha);
  }
  // 0.8 s in, 4 s held, 0.8 s out: 56 frames of 0.1 s give or take the rounding of the sums.
  ASSERT_GE(alphas.size(), 56u);
  ASSERT_LE(alphas.size(), 58u);
  // A message ages before it is drawn, so the first frame already shows 0.1 / 0.8 = 0.125. The
  // fourth shows 0.4 / 0.8 and the seventh 0.7 / 0.8.
  EXPECT_NEAR(alphas[0], 0.125f, 1e-5f);
  EXPECT_NEAR(alphas[3], 0.5f, 1e-5f);
  EXPECT_NEAR(alphas[6], 0.875f, 1e-5f);
  // Nine frames are left out at each end: eight for the fade and one for rounding.
  for (size_t i = 9; i + 9 < alphas.size(); ++i) EXPECT_EQ(alphas[i], 1.0f) << "held, frame " << i;
  // The tolerance is a little over one frame's step of 0.125, because rounding can shift the
  // fade-out by a frame.
  EXPECT_NEAR(alphas[alphas.size() - 8], 0.875f, 0.13f);
  EXPECT_LT(alphas.back(), 0.13f);
  EXPECT_GE(alphas.back(), 0.0f);
  EXPECT_EQ(ui::gMessageList().count, 0u) << "removed on the frame after the fade";
}

TEST_F(MessageLists, SevenMessagesShowSixAndTheSeventhWaits) {
  for (int i = 1; i <= 7; ++i) ui::addMessage(u"m%d", i);
  auto drawn = messageFrame(0.1f);
  ASSERT_EQ(drawn.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(drawn[i].text, "m" + std::to_string(i + 1));
    EXPECT_EQ(drawn[i].rect.top, 614 + 20 * i) << "oldest at the top, 20 apart";
    EXPECT_EQ(drawn[i].rect.bottom, 634 + 20 * i);
  }
  EXPECT_EQ(ui::gMessageList().items[6]->fadeIn, 0.8f) << "the seventh does not age";
  int frames = 1;
  // One frame has been drawn already. The loop stops at the first removal, and the count then
  // shows how many went together.
  while (ui::gMessageList().count == 7 && frames < 100) {
    drawn = messageFrame(0.1f);
    ++frames;
  }
  ASSERT_EQ(ui::gMessageList().count, 1u) << "the six go together";
  EXPECT_TRUE(drawn.empty()) << "six removals fill the frame";
  drawn = messageFrame(0.1f);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "m7");
  EXPECT_EQ(drawn[0].rect.top, 614);
  EXPECT_NEAR(drawn[0].alpha, 0.125f, 1e-5f) << "starts its fade only now";
}

TEST_F(MessageLists, NoticesKeepFifteenSpacedSixteenThenTwenty) {
  // Sixteen is one over the limit, so the trim drops n1.
  for (int i = 1; i <= 16; ++i) ui::addNotice(u"n%d", i);
  const auto drawn = noticeFrame(0.5f);
  ASSERT_EQ(ui::gNoticeList().count, 15u);
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn[0].text, "n2") << "the oldest went";
  // The first line is 16 high and the later ones 20, so the tops run 128, 144, 164, 184, 204, 224.
  EXPECT_EQ(drawn[0].rect, (render::TextRect{8, 128, 1024, 144}));
  EXPECT_EQ(drawn[1].rect, (render::TextRect{8, 144, 1024, 164}));
  EXPECT_EQ(drawn[2].rect, (render::TextRect{8, 164, 1024, 184}));
  EXPECT_EQ(drawn[5].rect, (render::TextRect{8, 224, 1024, 244}));
  for (const Line& line : drawn) {
    EXPECT_EQ(line.alignment, 1) << "left";
    EXPECT_EQ(line.alpha, 1.0f);
  }
  // A drawn notice loses the frame's time, 4.0 - 0.5 = 3.5, while those past the sixth keep all of
  // theirs.
  EXPECT_EQ(ui::gNoticeList().items[0]->life, 3.5f);
  EXPECT_EQ(ui::gNoticeList().items[6]->life, 4.0f) << "the seventh waits";
  // Four seconds on the first six are gone: their frame removes them and
  // handles nothing else.
  for (int i = 0; i < 7; ++i) noticeFrame(0.5f);
  EXPECT_EQ(ui::gNoticeList().count, 15u);
  // Eight frames of 0.5 s have used up the 4 s, but the notices are removed on the ninth. That
  // leaves 15 - 6 = 9, with n8 first.
  EXPECT_TRUE(noticeFrame(0.5f).empty());
  EXPECT_EQ(ui::gNoticeList().count, 9u);
  EXPECT_EQ(noticeFrame(0.5f)[0].text, "n8");
}

TEST_F(MessageLists, TextsAreCutAt255Characters) {
  const std::u16string longText(300, u'x');
  ui::addMessage(u"%s", longText.c_str());
  ui::addNotice(u"%s!", longText.c_str());
  for (const ui::NoticeFeed* feed : {&ui::gMessageList(), &ui::gNoticeList()}) {
    ASSERT_EQ(feed->count, 1u);
    // The exclamation mark comes after 300 characters, so the cut removes it from the notice too.
    EXPECT_EQ(std::u16string(feed->items[0]->text), longText.substr(0, 255));
  }
  ui::addMessage(u"%s", u"50% off");
  EXPECT_EQ(std::u16string(ui::gMessageList().items[1]->text), u"50% off") << "an argument is never a format";
}

TEST_F(MessageLists, NothingAgesOrDrawsUnderAFrontEndScreen) {
  ui::ScreenManager& screens = ui::gScreenManager();
  ASSERT_TRUE(screens.createScreens());
  screens.pushScreen(0);
  ASSERT_TRUE(screens.isScreenOpen(0));
  ui::addMessage(u"later");
  // Twenty are added so that the trim has five to remove even though nothing is drawn.
  for (int i = 0; i < 20; ++i) ui::addNotice(u"n%d", i);
  // One second is longer than the 0.8 s fade-in, so any ageing would show in the values below.
  EXPECT_TRUE(messageFrame(1.0f).empty());
  EXPECT_TRUE(noticeFrame(1.0f).empty());
  EXPECT_EQ(ui::gMessageList().items[0]->fadeIn, 0.8f);
  EXPECT_EQ(ui::gNoticeList().items[0]->life, 4.0f);
  EXPECT_EQ(ui::gNoticeList().count, 15u) << "the trim still runs";
  screens.popScreen(0, true);
  EXPECT_EQ(messageFrame(0.1f).size(), 1u);
  // The fixture's TearDown does not destroy screens, so the test that created them does.
  screens.destroyScreens();
}

TEST_F(MessageLists, ClearsFreeEveryRecordAndTheStorage) {
  // Twenty records exceed one growth step of 16, so the clear has to free storage that has grown
  // past its first size.
  for (int i = 0; i < 20; ++i) ui::addMessage(u"m");
  ui::addNotice(u"n");
  ui::clearMessages();
  ui::clearNotices();
  for (const ui::NoticeFeed* feed : {&ui::gMessageList(), &ui::gNoticeList()}) {
    EXPECT_EQ(feed->count, 0u);
    EXPECT_EQ(feed->capacity, 0u);
    EXPECT_EQ(feed->items, nullptr);
    // The growth step outlives the clear, unlike the count, the capacity and the storage.
    EXPECT_EQ(feed->growBy, 16u);
  }
}

}  // namespace
