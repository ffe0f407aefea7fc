// The program's built-in resources: the accelerator table, the icon and the
// two cursors the interface loads.
#include <array>
#include <cmath>

#include "platform/window/window_layer.h"

namespace platform {

namespace {

// Both entries need Alt held and match key-down messages. A loop that runs translateAccelerator
// first turns Alt+F4 into kCommandExit before defWindowProc can make a close of it.
const AcceleratorTable kAccelerators{
    kAcceleratorTableId,
    {{FVIRTKEY | FALT, VK_RETURN, kCommandToggleFullScreen}, {FVIRTKEY | FALT, VK_F4, kCommandExit}}};

constexpr int kIconSize = 32;

// A gold "V" on a dark blue disc, made once.
const std::array<uint32_t, kIconSize * kIconSize>& iconPixels() {
  // Built on the first call and kept static, because the icon resource holds a bare pointer into
  // this array.
  static const auto pixels = [] {
    std::array<uint32_t, kIconSize * kIconSize> p{};
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        // Pixel centres are measured from the middle of the icon: x = 0 gives -15.5 and x = 31
        // gives 15.5, so the disc just touches the edges.
        const float cx = x + 0.5f - kIconSize / 2.0f, cy = y + 0.5f - kIconSize / 2.0f;
        uint32_t c = 0;
        if (cx * cx + cy * cy <= 15.5f * 15.5f) {
          c = 0xFF1A2A5Cu;
          // The two strokes of the V meet at the bottom centre.
          const float t = (y - 6.0f) / 20.0f;
          if (t >= 0.0f && t <= 1.0f) {
            // From row 6 to row 26 the strokes run inwards, the left from 7 to 15.5 and the right
            // from 25 to 16.5.
            const float left = 7.0f + t * 8.5f, right = 25.0f - t * 8.5f;
            if (std::fabs(x + 0.5f - left) < 2.2f || std::fabs(x + 0.5f - right) < 2.2f) c = 0xFFE8B730u;
          }
        }
        // Rows follow each other without padding, as the SDL layer expects with its pitch of width
        // * 4. Pixels outside the disc stay 0, fully transparent.
        p[y * kIconSize + x] = c;
      }
    }
    return p;
  }();
  return pixels;
}

const CursorResource kArrowCursor{kArrowCursorId};
const CursorResource kSecondCursor{kSecondCursorId};
const CursorResource kSystemArrow{IDC_ARROW};

// The working window of the first-start detection: one centred text.
const DialogTemplate kWorkingDialog{kWorkingDialogId,
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
                                    WS_EX_TOPMOST,
                                    0,
                                    0,
                                    186,
                                    95,
                                    u"Velmorrow",
                                    u"MS Shell Dlg",
                                    8,
                                    {{kWorkingDialogTextId, WS_CHILD | WS_VISIBLE | SS_CENTER, 7, 22, 172, 50}}};

}  // namespace

// The template lacks WS_VISIBLE, so createDialogParam leaves the dialog hidden until showWindow is
// called.
const DialogTemplate* WindowLayer::findDialogTemplate(int id) const {
  return id == kWorkingDialogId ? &kWorkingDialog : nullptr;
}

AcceleratorHandle WindowLayer::loadAccelerators(InstanceHandle, int id) {
  return id == kAcceleratorTableId ? &kAccelerators : nullptr;
}

IconHandle WindowLayer::loadIcon(InstanceHandle, int id) {
  static const IconResource icon{kProgramIconId, kIconSize, kIconSize, iconPixels().data()};
  return id == kProgramIconId ? &icon : nullptr;
}

CursorHandle WindowLayer::loadCursor(InstanceHandle instance, int id) {
  // The system arrow is given only without an instance; the program's own two ids are matched
  // whatever the instance is.
  if (!instance && id == IDC_ARROW) return &kSystemArrow;
  if (id == kArrowCursorId) return &kArrowCursor;
  if (id == kSecondCursorId) return &kSecondCursor;
  return nullptr;
}

}  // namespace platform
