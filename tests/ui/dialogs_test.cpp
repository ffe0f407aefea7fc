// Error boxes and dialogs: screen 25's text, buttons and geometry, its
// answers through dialogResult and the question-answer message, displaced
// questions, the scripted answers of headless runs, and screens 27 and 28.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <array>

#include "core/error_report.h"
#include "platform/system/environment_hooks.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "tests/support/output_checks.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialog_screen.h"
#include "ui/edit_box.h"
#include "ui/error_box.h"
#include "ui/input_map.h"
#include "ui/private_messages.h"
#include "ui/progress_screen.h"
#include "ui/screen.h"
#include "ui/screen_manager.h"

using namespace ui;
using Answer = std::array<int64_t, 3>;  // kind or message, value, result

namespace {

// Asks questions and raises errors through the show functions, answers them with dispatched keys,
// clicks or drawn frames, and compares who heard what. This probe collects the answers sent to a
// screen and a window procedure collects those sent to a window. Both store the same triple, so
// one expected value serves either route. Result 1 stands for Ok and -1 for Cancel. The fixture
// opens no dialog itself; each test shows its own, and a dialog shown over a waiting question
// changes what that question's target hears.
struct AnswerProbe : Screen {
  std::vector<Answer> answers;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override { answers.push_back({kind, value, result}); }
};

std::vector<Answer> gWindowAnswers;
intptr_t answerWindowProc(platform::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Other messages to the window are left out, so the tests can compare the whole list exactly.
  if (message == kMsgQuestionAnswer) gWindowAnswers.push_back({message, static_cast<int64_t>(wParam), lParam});
  return 0;
}

// A missing control gives -1 on all sides, which matches no expected rectangle, so the comparison
// fails instead of crashing.
ControlRect rectOf(const Control* c) { return c ? c->rect() : ControlRect{-1, -1, -1, -1}; }
bool sameRect(const ControlRect& a, const ControlRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
uint32_t packed(const ControlRect& r) {
  // Packs the centre like a mouse message, x in the low 16 bits and y in the high 16. The Ok
  // button 302, 484, 487, 534 gives x 394 and y 509. Both must be from 0 to 65535.
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

struct DialogTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  DialogScreen* dialog = nullptr;
  AnswerProbe target;
  platform::WindowHandle window = nullptr;

  void SetUp() override {
    UiFixture::SetUp();
    // The list is global because a window procedure has no fixture to write to, so answers from an
    // earlier test would still be in it.
    gWindowAnswers.clear();
    m.createScreens();
    dialog = dynamic_cast<DialogScreen*>(m.screenById(kDialogScreen));
    // The test folder has no textures: their reports come once, here.
    dialog->create();
    m.screenById(kMessageBoxScreen)->create();
    m.screenById(kProgressScreen)->create();
    // Drops the reports just provoked, so that a test which counts boxes sees its own.
    system.boxes.clear();
    // The class has to be registered before the window that names it is created, and it carries
    // the procedure that records answers.
    platform::WindowClass wc;
    wc.proc = answerWindowProc;
    wc.className = u"answers";
    windows.registerClass(wc);
    window = windows.createWindowEx(0, u"answers", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The reporter is program-wide and some tests install it. It is taken off before the screens
    // go, so that a report during their destruction does not reach for the dialog.
    core::setErrorReporter(nullptr);
    m.destroyScreens();
    UiFixture::TearDown();
  }
  std::string panelText() const { return platform::utf16ToUtf8(dialog->findControl(kDialogPanel)->text.c_str()); }
  Control* control(uint16_t id) const { return dialog->findControl(id); }
  bool key(uint32_t message, uintptr_t code) { return m.dispatchKeyToScreens(nullptr, message, code, 0); }
  bool click(uint16_t id) {
    tick(0.2f);  // past the click guard
    // Event 0 is the left button going down. The tick comes first because the guard would refuse a
    // second click on the same button within a tenth of a second.
    return m.dispatchMouseToScreens(0, packed(rectOf(control(id))));
  }
};

TEST_F(DialogTest, AnErrorBoxIsASystemBoxUntilTheInterfaceExistsThenTheDialog) {
  core::setErrorReporter(&errorBoxReporter());
  // With no screens the reporter falls back to a system box. The dialog pointer dangles from here
  // until it is fetched again below.
  m.destroyScreens();
  core::showErrorBox(u"before %s", u"screens");
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(system.boxes[0].text, u"before screens");
  EXPECT_EQ(system.boxes[0].caption, u"Velmorrow");
  EXPECT_EQ(system.boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);

  m.createScreens();
  dialog = dynamic_cast<DialogScreen*>(m.screenById(kDialogScreen));
  dialog->create();
  system.boxes.clear();
  // A percent sign in the text is shown as it is, never formatted again.
  core::showErrorBox(u"%s", u"50%d done");
  EXPECT_TRUE(system.boxes.empty());
  ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
  EXPECT_EQ(panelText(), "50%d done");
  // An error has nobody to answer to. Cancel is shown all the same, and the text field is not.
  EXPECT_FALSE(dialog->hasRouting());
  EXPECT_FALSE(control(kDialogCancel)->hidden);
  EXPECT_TRUE(control(kDialogEdit)->hidden);
  const auto lines = testing_support::debugLines(system);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "50%d done");

  // Cut at 2047 characters, shown and written alike; the stack holds it once.
  const std::u16string longText(3000, u'x');
  core::showErrorBox(u"%s", longText.c_str());
  EXPECT_EQ(dialog->findControl(kDialogPanel)->text, longText.substr(0, 2047));
  EXPECT_EQ(testing_support::debugLines(system).back(), std::string(2047, 'x'));
  EXPECT_EQ(m.openScreens().size(), 1u);

  // Escape closes the error; nobody hears an answer.
  EXPECT_TRUE(key(platform::WM_KEYDOWN, platform::VK_ESCAPE));
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
}

TEST_F(DialogTest, GeometryAt1024x768ForEachVariantAndAfterALayout) {
  struct Case {
    const char* name;
    void (*show)(Screen*);
    bool cancelShown, editShown;
    ControlRect ok, cancel, edit;
  };
  // The panel is 500 by 280, centred across at 512 and 40 below the middle, since 284 and 564
  // average 424. Two buttons of 185 stand 40 in from its sides: 262 + 40 = 302 and 762 - 40 = 722.
  // A lone Ok is 200 wide around 512.
  const Case cases[] = {
      {"question",
       [](Screen* t) { showQuestionDialog(t, 1, u"Q"); },
       true,
       false,
       {302, 484, 487, 534},
       {537, 484, 722, 534},
       {}},
      {"message", [](Screen* t) { showMessageDialog(t, 1, u"M"); }, false, false, {412, 484, 612, 554}, {}, {}},
      {"text input",
       [](Screen* t) { showTextInputDialog(t, 1, u"T"); },
       true,
       true,
       {302, 484, 487, 534},
       {537, 484, 722, 534},
       {412, 404, 612, 434}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show(&target);
    ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
    EXPECT_TRUE(sameRect(rectOf(control(kDialogPanel)), {262, 284, 762, 564}));
    EXPECT_TRUE(sameRect(rectOf(control(kDialogOk)), c.ok));
    EXPECT_EQ(!control(kDialogCancel)->hidden, c.cancelShown);
    // Hidden and disabled have to change together, because hitTest turns a point down for the
    // disabled flag.
    EXPECT_EQ(!control(kDialogCancel)->disabled, c.cancelShown);
    if (c.cancelShown) {
      EXPECT_TRUE(sameRect(rectOf(control(kDialogCancel)), c.cancel));
    }
    EXPECT_EQ(!control(kDialogEdit)->hidden, c.editShown);
    EXPECT_EQ(!control(kDialogEdit)->disabled, c.editShown);
    if (c.editShown) {
      EXPECT_TRUE(sameRect(rectOf(control(kDialogEdit)), c.edit));
    }
    EXPECT_EQ(dialog->textInput, c.editShown ? 1 : 0);
    // Closes this variant, so that the next case opens the dialog afresh and does not displace a
    // waiting question.
    key(platform::WM_KEYDOWN, platform::VK_ESCAPE);
  }
  // A new resolution places the panel and both buttons again, leaving what is shown.
  showMessageDialog(&target, 1, u"M");
  setResolution(1280, 960);
  m.relayoutScreens();
  // The panel keeps its size and its offset: 640 - 250 = 390 across, and 380 and 660 average 520,
  // which is 480 + 40. The layout puts both buttons 25 in from the sides, also for a message, and
  // Cancel stays hidden.
  EXPECT_TRUE(sameRect(rectOf(control(kDialogPanel)), {390, 380, 890, 660}));
  EXPECT_TRUE(sameRect(rectOf(control(kDialogOk)), {415, 580, 615, 630}));
  EXPECT_TRUE(sameRect(rectOf(control(kDialogCancel)), {665, 580, 865, 630}));
  EXPECT_TRUE(control(kDialogCancel)->hidden);
}

TEST_F(DialogTest, AnswersReachTheTargetOrTheWindow) {
  struct Case {
    const char* name;
    bool toWindow, okOnly;
    std::function<bool(DialogTest&)> answer;
    int64_t result;
  };
  // Each answer takes the test as an argument so the table can be built without captures. It
  // returns whether the input was consumed.
  const auto enter = [](DialogTest& t) { return t.key(platform::WM_KEYDOWN, platform::VK_RETURN); };
  const auto escape = [](DialogTest& t) { return t.key(platform::WM_KEYDOWN, platform::VK_ESCAPE); };
  const auto ok = [](DialogTest& t) { return t.click(kDialogOk); };
  const auto cancel = [](DialogTest& t) { return t.click(kDialogCancel); };
  // Escape counts as Cancel even where Ok is the one button shown.
  const Case cases[] = {
      {"Enter", false, false, enter, 1},           {"Escape", false, false, escape, -1},
      {"Ok clicked", false, false, ok, 1},         {"Cancel clicked", false, false, cancel, -1},
      {"Enter, Ok only", false, true, enter, 1},   {"Escape, Ok only", false, true, escape, -1},
      {"window, Enter", true, false, enter, 1},    {"window, Cancel clicked", true, false, cancel, -1},
      {"window, Escape", true, false, escape, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.answers.clear();
    gWindowAnswers.clear();
    if (c.toWindow) showWindowQuestionDialog(window, 9, u"Sure %d?", 3);
    else if (c.okOnly) showMessageDialog(&target, 9, u"Sure %d?", 3);
    else showQuestionDialog(&target, 9, u"Sure %d?", 3);
    EXPECT_EQ(panelText(), "Sure 3?");
    EXPECT_TRUE(target.answers.empty() && gWindowAnswers.empty()) << "nothing answers before the dialog closes";
    EXPECT_TRUE(c.answer(*this)) << "consumed";
    EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
    // The first field is the message number for a window and kind 1 for a screen. The 9 is the
    // value given with the question, handed back so that the asker can tell its questions apart.
    const std::vector<Answer> expected{{c.toWindow ? kMsgQuestionAnswer : 1, 9, c.result}};
    EXPECT_EQ(c.toWindow ? gWindowAnswers : target.answers, expected);
    // The recipient that was not named must hear nothing.
    EXPECT_TRUE((c.toWindow ? target.answers : gWindowAnswers).empty());
  }
  // A click beside the buttons and other mouse events are consumed and answer nothing.
  showQuestionDialog(&target, 2, u"Q");
  target.answers.clear();
  // Point 5, 5 lies outside the panel. The next event hits the middle of Ok but has number 3, and
  // only event 0 presses a button.
  EXPECT_TRUE(m.dispatchMouseToScreens(0, 5u | 5u << 16));
  EXPECT_TRUE(m.dispatchMouseToScreens(3, packed(rectOf(control(kDialogOk)))));
  EXPECT_TRUE(key(platform::WM_CHAR, 'a'));
  EXPECT_TRUE(m.isScreenOpen(kDialogScreen));
  EXPECT_TRUE(target.answers.empty());
  // Closing every screen answers Cancel.
  m.closeAllScreens();
  // The question was still waiting, so its target hears -1 and is not left without an answer.
  EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 2, -1}}));
}

TEST_F(DialogTest, AnAnswerMayAskTheNextQuestion) {
  struct AskingAgain : AnswerProbe {
    void dialogResult(int32_t kind, uint32_t value, int32_t result) override {
      AnswerProbe::dialogResult(kind, value, result);
      // Asks from inside the callback, while the key press that closed the first question is still
      // being handled. The test on value ends the chain; without it each answer would ask again.
      if (value == 1) showQuestionDialog(this, 2, u"Really?");
    }
  } asking;
  showQuestionDialog(&asking, 1, u"Sure?");
  key(platform::WM_KEYDOWN, platform::VK_RETURN);
  ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
  EXPECT_EQ(dialog->state, kScreenOpen) << "open again, not closed behind the new question";
  EXPECT_EQ(panelText(), "Really?");
  // The first frame shows the new question and the second answers it. No answer is scripted, so it
  // gets Ok.
  m.drawScreens();
  m.drawScreens();
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen)) << "the headless run answers it like any other";
  EXPECT_EQ(asking.answers, (std::vector<Answer>{{1, 1, 1}, {1, 2, 1}}));
}

TEST_F(DialogTest, AnotherDialogDisplacesAQuestionWhichHearsCancel) {
  core::setErrorReporter(&errorBoxReporter());
  AnswerProbe other;
  showQuestionDialog(&target, 4, u"Save and exit?");
  // Two separate probes show which question was cancelled. The first hears -1 at once, before any
  // input, and the dialog screen is reused, so one screen stays open.
  showQuestionDialog(&other, 5, u"Ignore the changes?");
  EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 4, -1}}));
  EXPECT_EQ(m.openScreens().size(), 1u);
  EXPECT_EQ(panelText(), "Ignore the changes?");

  core::showErrorBox(u"Disk full");
  EXPECT_EQ(other.answers, (std::vector<Answer>{{1, 5, -1}}));
  EXPECT_EQ(panelText(), "Disk full");
  EXPECT_EQ(m.openScreens().size(), 1u);
  // Enter now closes the error, which has no target, so both probes must still hold a single
  // answer.
  key(platform::WM_KEYDOWN, platform::VK_RETURN);
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
  EXPECT_EQ(target.answers.size(), 1u) << "the displaced questions hear nothing more";
  EXPECT_EQ(other.answers.size(), 1u);
}

TEST_F(DialogTest, AReportRaisedWhileTheDialogOpensFollowsTheFirstOne) {
  // As a texture the dialog misses on its first build would report.
  struct ReportingDialog : DialogScreen {
    int opens = 0;
    void open() override {
      // The base opens first, so the report arrives while showQuestionDialog is still at work on
      // the question.
      DialogScreen::open();
      // The count limits this to the first opening. The report opens the dialog again, and without
      // the limit that opening would raise the next report.
      if (++opens == 1) core::showErrorBox(u"Can't find texture info <message.tex>");
    }
  };
  auto reporting = std::make_unique<ReportingDialog>();
  // The plain pointer is taken before the move, since the manager owns the screen afterwards.
  ReportingDialog* raw = reporting.get();
  m.installScreen(kDialogScreen, std::move(reporting));
  // The installed screen replaces the one found in SetUp, and panelText reads through this
  // pointer.
  dialog = raw;
  core::setErrorReporter(&errorBoxReporter());
  showQuestionDialog(&target, 3, u"Quit?");
  EXPECT_TRUE(system.boxes.empty());
  EXPECT_EQ(m.openScreens().size(), 1u);
  EXPECT_EQ(panelText(), "Can't find texture info <message.tex>");
  EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 3, -1}})) << "displaced like by any later report";
  // The panel, two buttons and the text field make four. An opening nested in another must not add
  // them a second time.
  EXPECT_EQ(dialog->controls.size(), 4u) << "built once";
}

TEST_F(DialogTest, TextInputKeepsSixteenMaskedCharacters) {
  showTextInputDialog(&target, 3, u"Password");
  // The tab is dropped and takes up no place, so the sixteen run from a to p and the letters from
  // q on are refused.
  for (char16_t c : std::u16string(u"abcdefghij\tklmnopqrstu")) key(platform::WM_CHAR, c);
  EXPECT_EQ(dialogText(), u"abcdefghijklmnop");
  EXPECT_EQ(asEditBox(control(kDialogEdit))->shownText(), std::u16string(16, u'*'));
  // Character 8 is backspace and removes the p.
  key(platform::WM_CHAR, 8);
  key(platform::WM_KEYDOWN, 'Q');  // a key-down types nothing
  EXPECT_EQ(dialogText(), u"abcdefghijklmno");
  key(platform::WM_KEYDOWN, platform::VK_RETURN);
  EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 3, 1}}));
  EXPECT_EQ(dialogText(), u"abcdefghijklmno") << "readable after the answer";

  // The next text dialog starts empty; the question variants take no characters.
  showTextInputDialog(&target, 3, u"Again");
  EXPECT_EQ(dialogText(), u"");
  key(platform::WM_KEYDOWN, platform::VK_ESCAPE);
  showQuestionDialog(&target, 3, u"Q");
  // The text field is hidden for a question, and the typed z must not collect in it unseen.
  key(platform::WM_CHAR, 'z');
  EXPECT_EQ(dialogText(), u"");
}

TEST_F(DialogTest, HeadlessQuestionsAreAnsweredTheFrameAfterTheyShowErrorsWait) {
  // Automatic answers depend on a headless run; in an interactive one the frames below would leave
  // the question open.
  ASSERT_TRUE(platform::nonInteractiveRun()) << "the test main runs headless";
  // The script holds one answer. The displaced window question gets its Cancel without using it
  // up, so it is left for the second question.
  system.boxAnswers = {platform::IDCANCEL};
  showWindowQuestionDialog(window, 1, u"Exit?");
  showQuestionDialog(&target, 7, u"Save?");  // displaces the first: Cancel to the window
  EXPECT_EQ(gWindowAnswers, (std::vector<Answer>{{kMsgQuestionAnswer, 1, -1}}));
  m.drawScreens();
  EXPECT_TRUE(m.isScreenOpen(kDialogScreen)) << "drawn once, with its question";
  EXPECT_TRUE(target.answers.empty());
  m.drawScreens();
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
  EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 7, -1}})) << "the scripted answer";
  showQuestionDialog(&target, 8, u"Again?");
  // Two frames again: one to show the question and one to answer it. The script is used up by now.
  m.drawScreens();
  m.drawScreens();
  EXPECT_EQ(target.answers.back(), (Answer{1, 8, 1})) << "an empty script answers Ok";

  showErrorDialog(u"No such file");
  // Ten frames are far more than the two a question needs, so an error that answered itself would
  // show up here.
  for (int frame = 0; frame < 10; ++frame) m.drawScreens();
  EXPECT_TRUE(m.isScreenOpen(kDialogScreen)) << "an error waits for a key or click";
  EXPECT_TRUE(click(kDialogOk));
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
}

TEST_F(DialogTest, BeforeTheInterfaceASystemBoxAsksAndAnswersAtOnce) {
  // The dialog pointer is invalid from here on. TearDown destroys the screens once more, so
  // destroyScreens has to accept a second call.
  m.destroyScreens();
  // No gives the screen -1 and Yes gives the window 1. The third box finds the script empty and
  // counts as Ok. All answers arrive before the show calls return, with no frame drawn.
  system.boxAnswers = {platform::IDNO, platform::IDYES};
  showQuestionDialog(&target, 2, u"Exit?");
  showWindowQuestionDialog(window, 1, u"Exit?");
  showMessageDialog(&target, 6, u"No saves");
  EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 2, -1}, {1, 6, 1}}));
  EXPECT_EQ(gWindowAnswers, (std::vector<Answer>{{kMsgQuestionAnswer, 1, 1}}));
  ASSERT_EQ(system.boxes.size(), 3u);
  // A question asks Yes or No, while a message offers OK alone and so cannot be refused in the
  // box.
  EXPECT_EQ(system.boxes[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(system.boxes[2].type, platform::MB_OK | platform::MB_ICONINFORMATION);
  EXPECT_EQ(system.boxes[2].text, u"No saves");
}

TEST_F(DialogTest, InputReachesTheDialogThroughTheInputMap) {
  auto& input = gInputMap();
  EXPECT_FALSE(input.handleInputMessage(nullptr, platform::WM_KEYDOWN, platform::VK_RETURN, 0, 0))
      << "no screen open: not handled";
  showQuestionDialog(&target, 1, u"Q");
  // Moves past the click guard before the button is pressed.
  tick(0.2f);
  const ControlRect cancel = rectOf(control(kDialogCancel));
  // The position is packed as the message carries it, y above x: Cancel's centre is 629, 509.
  // Unlike the clicks above, this one goes through the translation from window message to event
  // number.
  const intptr_t at = ((cancel.top + cancel.bottom) / 2) << 16 | ((cancel.left + cancel.right) / 2);
  EXPECT_TRUE(input.handleInputMessage(nullptr, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at, 0));
  EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 1, -1}}));
  showQuestionDialog(&target, 1, u"Q");
  EXPECT_TRUE(input.handleInputMessage(nullptr, platform::WM_KEYDOWN, platform::VK_RETURN, 0, 0));
  EXPECT_EQ(target.answers.back(), (Answer{1, 1, 1}));

  struct Case {
    uint32_t message;
    uintptr_t wParam;
    int32_t event;
  };
  using namespace platform;
  // The expected numbers fit three for each button: down, up, double click. Left starts at 0,
  // right at 3, middle at 6 and the two extra buttons at 9 and 12, so the second one's release is
  // 12 + 1 = 13. The extra button's number sits in the high half of wParam, and 3 names none.
  // Moves and the wheel are no button events and give -1.
  const Case cases[] = {{WM_LBUTTONDOWN, 0, 0},
                        {WM_LBUTTONDBLCLK, 0, 2},
                        {WM_RBUTTONUP, 0, 4},
                        {WM_MBUTTONDBLCLK, 0, 8},
                        {WM_XBUTTONDOWN, XBUTTON1 << 16, 9},
                        {WM_XBUTTONDBLCLK, XBUTTON1 << 16, 11},
                        {WM_XBUTTONUP, XBUTTON2 << 16, 13},
                        {WM_XBUTTONDOWN, 3u << 16, -1},
                        {WM_MOUSEMOVE, 0, -1},
                        {WM_MOUSEWHEEL, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(mouseEventOfMessage(c.message, c.wParam), c.event) << c.message;
}

TEST_F(DialogTest, TheMessageBoxScreenFadesOutOnEnterOrOk) {
  // Both ways of closing run through the same checks; the second pass also shows that the screen
  // can be pushed again after it has faded out.
  for (const bool byClick : {false, true}) {
    m.pushScreen(kMessageBoxScreen);
    Screen* box = m.screenById(kMessageBoxScreen);
    if (byClick) {
      tick(0.2f);
      const ControlRect ok = rectOf(box->findControl(1));
      EXPECT_TRUE(sameRect(ok, {412, 424, 612, 474}));
      EXPECT_TRUE(m.dispatchMouseToScreens(0, packed(ok)));
    } else {
      EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, platform::VK_RETURN, 0));
    }
    EXPECT_TRUE(m.isScreenOpen(kMessageBoxScreen)) << "fading out";
    EXPECT_EQ(box->state, kScreenClosing);
    // Twenty frames of a tenth make two seconds, which must be enough for the fade. The screen
    // leaves the open list during these draws and not at the key press.
    for (int frame = 0; frame < 20; ++frame) {
      tick(0.1f);
      m.drawScreens();
    }
    EXPECT_FALSE(m.isScreenOpen(kMessageBoxScreen));
  }
}

TEST_F(DialogTest, TheProgressScreenCountsSecondsAndReportsACancelOnce) {
  auto* progress = dynamic_cast<ProgressScreen*>(m.screenById(kProgressScreen));
  for (const bool byClick : {false, true}) {
    SCOPED_TRACE(byClick);
    target.answers.clear();
    gWindowAnswers.clear();
    m.pushScreen(kProgressScreen);
    // Both recipients are set at the same time: unlike a question, a cancel here is reported to
    // the screen and to the window.
    progress->dialogTarget = &target;
    progress->dialogWindow = window;
    // Twenty-five steps make 2.5 s, and the text is cut to 2. The half second also keeps small
    // errors in the summed steps away from a change of digit.
    for (int frame = 0; frame < 25; ++frame) {
      tick(0.1f);
      m.drawScreens();
    }
    EXPECT_EQ(progress->findControl(1)->text, u"2") << "whole seconds";
    if (byClick) {
      const ControlRect cancel = rectOf(progress->findControl(2));
      EXPECT_TRUE(sameRect(cancel, {402, 414, 622, 474}));
      // No extra tick is needed here, because the frames above have already moved time past the
      // click guard.
      EXPECT_TRUE(m.dispatchMouseToScreens(0, packed(cancel)));
    } else {
      EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
    }
    EXPECT_EQ(progress->cancelled, 1);
    // Drawing goes on until the screen has faded out. The exact lists below then prove that one
    // cancel gives one report to each recipient, however many frames follow it.
    for (int frame = 0; frame < 20; ++frame) {
      tick(0.1f);
      m.drawScreens();
    }
    EXPECT_FALSE(m.isScreenOpen(kProgressScreen));
    // The report carries value 6 and result 0, which sets it apart from the 1 and -1 of a
    // question.
    EXPECT_EQ(target.answers, (std::vector<Answer>{{1, 6, 0}}));
    EXPECT_EQ(gWindowAnswers, (std::vector<Answer>{{kMsgQuestionAnswer, 6, 0}}));
  }
  // Closed without a cancel it reports nothing.
  target.answers.clear();
  m.pushScreen(kProgressScreen);
  // A target is set so that a wrongly sent report would be recorded.
  progress->dialogTarget = &target;
  m.popScreen(kProgressScreen, true);
  EXPECT_TRUE(target.answers.empty());
}

}  // namespace
