/*
 * Runs a command console made of a list of past lines and answers with an edit line below it.
 * runLine() adds the typed text to the list, executes it and adds the answer. The list doubles as
 * the recall history, and recallIndex is the place in it that the arrow keys, a click and
 * runLine() all move. A recallIndex equal to the item count means that no item is recalled.
 */
#include "ui/console_screen.h"

#include <string>

#include "core/config_table.h"
#include "core/console.h"
#include "platform/window/window_types.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint16_t kList = 0;
constexpr uint16_t kEdit = 1;
constexpr uint32_t kListKind = 5;
constexpr uint32_t kEditKind = 3;
constexpr int32_t kEditHeight = 23;
constexpr size_t kAnswerSize = 1024;
constexpr float kLineColour[4] = {0.0f, 0.0f, 0.5f, 1.0f};

// The rectangles are only starting values; layout() replaces them using the configured width and
// height.
const LayoutRecord kConsoleLayout[] = {
    {kList, kListKind, 1, 0, 0, 320, 240, nullptr, nullptr},
    {kEdit, kEditKind, 1, 0, 0, 40, 40, nullptr, nullptr},
};

}  // namespace

ConsoleScreen::ConsoleScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
  noFade = 1;
}

uint32_t ConsoleScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kConsoleScreenId;
  if (outTable) *outTable = kConsoleLayout;
  return static_cast<uint32_t>(std::size(kConsoleLayout));
}

void ConsoleScreen::layout() {
  if (!created) return;
  const int32_t w = core::gConfig().getConfigInt(cfg::kWidth), h = core::gConfig().getConfigInt(cfg::kHeight);
  if (Control* list = findControl(kList)) list->setRect(0, 0, w, h / 2);
  if (EditBox* edit = asEditBox(findControl(kEdit))) {
    edit->setRect(0, h / 2, w, h / 2 + kEditHeight);
    // The background repeats every 128 pixels across.
    edit->texU = static_cast<float>(w) * 0.0078125f;
    edit->texV = 0.1796875f;
  }
}

void ConsoleScreen::open() {
  // Makes onKey() drop the first back quote, so one left over from opening the console does not
  // close it at once.
  swallowBackQuote = 1;
  Screen::open();
  if (ListBox* list = asListBox(findControl(kList))) list->bottomUp = 1;
  if (EditBox* edit = asEditBox(findControl(kEdit))) {
    for (int i = 0; i < 4; ++i) edit->textColour[i] = kLineColour[i];
  }
}

const char16_t* ConsoleScreen::consoleItemText(int32_t index) const {
  const ListBox* list = asListBox(const_cast<ConsoleScreen*>(this)->findControl(kList));
  // Valid indexes run from 0 to itemCount() - 1; for others showItem() gets null and empties the
  // edit line.
  if (!list || index < 0 || index >= list->itemCount()) return nullptr;
  return list->itemText(index);
}

void ConsoleScreen::showItem(int32_t index) {
  EditBox* edit = asEditBox(findControl(kEdit));
  if (!edit) return;
  const char16_t* text = consoleItemText(index);
  edit->setBufferText(text ? text : u"");
}

void ConsoleScreen::runLine() {
  EditBox* edit = asEditBox(findControl(kEdit));
  ListBox* list = asListBox(findControl(kList));
  if (!edit || !list || edit->text.empty()) return;
  // A copy, so the line stays intact whatever the command does to the edit box.
  const std::u16string line = edit->text;
  list->addItem(line.c_str());
  char16_t answer[kAnswerSize] = {};
  core::executeConsoleLine(line.c_str(), answer, kAnswerSize);
  if (answer[0]) list->addItem(answer);
  edit->setBufferText(u"");
  // One past the last item. After a first command with an answer this is 2, so Up shows the answer
  // at 1 and a second Up the command at 0.
  recallIndex = list->itemCount();
}

bool ConsoleScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  if (fadeMode == kFadingOut) return false;
  ListBox* list = asListBox(findControl(kList));
  EditBox* edit = asEditBox(findControl(kEdit));
  const int32_t count = list ? list->itemCount() : 0;
  if (message == platform::WM_KEYDOWN) {
    if (wParam == platform::VK_UP) {
      if (recallIndex > 0) showItem(--recallIndex);
    } else if (wParam == platform::VK_DOWN) {
      // At or past the last item, Down empties the line and leaves recallIndex alone.
      if (recallIndex < count - 1) {
        showItem(++recallIndex);
      } else if (edit) {
        edit->setBufferText(u"");
      }
    }
  } else if (message == platform::WM_CHAR) {
    const char16_t c = static_cast<char16_t>(wParam);
    switch (c) {
      case u'\r': runLine(); break;
      case 27: gScreenManager().popScreen(id, false); break;
      case 8:
        if (edit) edit->backspace();
        break;
      case u'\t': break;
      case u'`':
        // The first back quote after open() is dropped and the next one closes the console;
        // neither is typed. A tilde also ends the waiting, so a back quote after it closes at
        // once.
        if (swallowBackQuote) {
          swallowBackQuote = 0;
        } else {
          gScreenManager().popScreen(id, false);
        }
        break;
      case u'~': swallowBackQuote = 0; break;
      default:
        if (edit) edit->typeChar(c);
        break;
    }
  }
  return true;
}

bool ConsoleScreen::onMouse(uint32_t event, ControlPoint p) {
  if (fadeMode == kFadingOut) return false;
  hoverTime = 0.0f;
  ListBox* list = asListBox(findControl(kList));
  if (event == 0 && list && list->clickTest(p, false)) {
    // Read after clickTest(). A negative value means no item is selected, and the console then
    // returns to the state runLine() leaves: an empty line and recall past the end.
    if (list->selected >= 0) {
      recallIndex = list->selected;
      showItem(recallIndex);
    } else {
      recallIndex = list->itemCount();
      if (EditBox* edit = asEditBox(findControl(kEdit))) edit->setBufferText(u"");
    }
  }
  return true;
}

}  // namespace ui
