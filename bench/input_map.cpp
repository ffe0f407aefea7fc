// The input map: 10,000 key messages through the screens and the bindings
// (target: under 1 ms), and a frame's poll of the held keys with one key
// held (target: under 5 us).
#include <benchmark/benchmark.h>

#include "core/console.h"
#include "platform/window/headless_window_layer.h"
#include "platform/window/key_table.h"
#include "platform/window/window_types.h"
#include "ui/input_map.h"
#include "ui/screen_manager.h"

namespace {

// Measures key handling with no real window or game behind it. BoundMap installs a headless window
// layer, a two-command console table, the screens and an input map with four bindings. One
// benchmark feeds messages straight to the map, the other holds a key down in the window layer and
// polls. Both commands end in count, so hardly any time goes into the commands themselves.
int gCalls = 0;
void count(core::ConsoleParam*, uint32_t) { ++gCalls; }
const core::ConsoleCommand kCommands[] = {
    {u"doForward", &count, {core::kConsoleNone}},
    {u"say", &count, {core::kConsoleString, core::kConsoleEnd}},
};

struct BoundMap {
  platform::HeadlessWindowLayer windows;
  ui::InputMap* map = nullptr;
  platform::WindowHandle window = nullptr;

  BoundMap() {
    windows.install();
    windows.setEventScript("");
    core::setConsoleCommandTable(kCommands);
    ui::gScreenManager().createScreens();
    map = new ui::InputMap();
    map->bindKey(u"game", u"w", u"doForward", 1);
    map->bindKey(u"game", u"a", u"say(\"left\")", 0);
    map->bindKey(u"root", u"a+up", u"say(\"up\")", 0);
    map->bindKey(u"root", u"F5", u"doForward", 0);
    map->setInputFocus(true);
    platform::WindowClass wc;
    wc.className = u"Bench";
    wc.proc = [](platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
      return platform::win().defWindowProc(w, m, wp, lp);
    };
    windows.registerClass(wc);
    window =
        windows.createWindowEx(0, u"Bench", u"", platform::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  // The map goes before the screens it was created after, and the window layer is uninstalled
  // last.
  ~BoundMap() {
    delete map;
    ui::gScreenManager().destroyScreens();
    core::setConsoleCommandTable({});
    platform::installWindowLayer(nullptr);
  }
};

void BM_TenThousandKeyMessages(benchmark::State& state) {
  BoundMap bound;
  // Q has no binding of its own here, so a quarter of the messages take the path of an unbound
  // key.
  constexpr uint32_t kKeys[] = {'A', 'W', 'Q', 0x74 /* F5 */};
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      const uint32_t vk = kKeys[i & 3];
      // The low two bits of i pick the key and the next bit the direction: 0 to 3 press A, W, Q
      // and F5, 4 to 7 release them. 10,000 is 1,250 whole rounds of eight, so every pass ends
      // with all keys released.
      bound.map->handleInputMessage(nullptr, (i & 4) ? platform::WM_KEYUP : platform::WM_KEYDOWN, vk, 0, 0);
    }
  }
  benchmark::DoNotOptimize(gCalls);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandKeyMessages)->Unit(benchmark::kMicrosecond);

void BM_PollHeldKeys(benchmark::State& state) {
  BoundMap bound;
  const platform::KeyTranslation w{0, 'W', 0x11, false};
  // Pressed once and never released, so each poll in the loop finds W still held.
  bound.windows.inputKey(bound.window, w, true, false);
  for (auto _ : state) bound.map->pollHeldKeys();
  benchmark::DoNotOptimize(gCalls);
}
BENCHMARK(BM_PollHeldKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
