#pragma once
// The five interface sounds by index, each loaded on its first use and kept
// until game reset.
#include <cstdint>

namespace audio {

enum UiSound : int32_t {
  kUiButtonPush = 0,
  kUiCoin = 1,
  kUiSpellFizzle = 2,
  kUiInvalidAttack = 3,
  kUiNoRoom = 4,
  kUiSoundCount = 5,
};

struct UiSoundTable {
  int32_t handles[kUiSoundCount] = {-1, -1, -1, -1, -1};
};

UiSoundTable& gUiSoundTable();

void playUiSound(int32_t index);
// Every entry holding the handle becomes -1: the sound loads again on its next use.
void forgetUiSoundHandle(int32_t handle);

}  // namespace audio
