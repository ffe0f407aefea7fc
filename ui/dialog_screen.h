#pragma once
// Screen 25, the modal dialog every error report and question uses: a panel
// with the text, Ok, Cancel and a masked one-line edit box. It opens and
// closes at once; its answer goes to a screen's dialogResult or to a window
// as the question-answer message.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/win_types.h"
#include "ui/screen.h"

namespace ui {

class Button;
class EditBox;
class PictureControl;

// Control ids of the dialog's table.
constexpr uint16_t kDialogPanel = 0;
constexpr uint16_t kDialogEdit = 1;
constexpr uint16_t kDialogOk = 2;
constexpr uint16_t kDialogCancel = 3;
constexpr int32_t kDialogAnswerOk = 1;
constexpr int32_t kDialogAnswerCancel = -1;
// The text-input dialog takes at most this many characters.
constexpr int32_t kDialogInputLimit = 16;

enum class DialogButtons { OkCancel, OkOnly, TextInput };

class DialogScreen : public Screen {
 public:
  DialogScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void layout() override;
  void open() override;
  void beginClose() override;
  void update() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  // Shows the text with the buttons and answer routing given and opens the
  // screen. A question still open is answered Cancel first: its routing is
  // replaced.
  void present(const char16_t* text, DialogButtons buttons, Screen* target, platform::WindowHandle window,
               uint32_t value);
  void setDialogButtons(bool okOnly);
  // The text typed into the edit box.
  const std::u16string& dialogText() const;
  bool hasRouting() const { return dialogTarget != nullptr || dialogWindow != nullptr; }

  uint8_t textInput = 0;
  int32_t result = kDialogAnswerCancel;
  // Without a user the answer comes from the box-answer script, one frame
  // after the dialog was first drawn.
  bool answerFromScript = false;

 private:
  void closeWith(int32_t answer);
  // Sends the answer along the routing and forgets the routing.
  void deliver(int32_t answer);
  void setTextInputLayout();

  struct Request {
    std::u16string text;
    DialogButtons buttons;
    Screen* target;
    platform::WindowHandle window;
    uint32_t value;
  };
  void presentNow(const char16_t* text, DialogButtons buttons, Screen* target, platform::WindowHandle window,
                  uint32_t value);

  bool presenting_ = false;
  std::optional<Request> pending_;
  DialogButtons buttons_ = DialogButtons::OkCancel;
  uint32_t framesShown_ = 0;
  std::u16string shownText_;
};

}  // namespace ui
