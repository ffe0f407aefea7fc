/*
 * Builds a small DirectDraw object whose only query is answered from the system answers, read
 * afresh on each call, so later changes to them show through objects already made. Detecting the
 * real amount is a separate function that reads the Linux DRM entries under /sys.
 */
#include "platform/system/ddraw_shim.h"

#include <cstdio>
#include <string>

#include "platform/system/system_layer.h"

namespace platform {

namespace {

constexpr uint32_t kFallbackVideoMemory = 64u << 20;

class ShimDirectDraw final : public DirectDraw7 {
 public:
  uint32_t release() override {
    // There is no reference count: the first release destroys the object.
    delete this;
    return 0;
  }
  HResult getAvailableVidMem(const DDSCaps2* caps, uint32_t* total, uint32_t* free) override {
    const WindowsAnswers& a = sys().answers();
    if (a.availableVidMemResult < 0) return a.availableVidMemResult;
    if (!caps || (!total && !free)) return DDERR_INVALIDPARAMS;
    const uint32_t wanted = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    // Both bits must be set; asking for video memory without the local bit succeeds with an amount
    // of 0.
    const uint32_t amount = (caps->caps & wanted) == wanted ? a.localVideoMemory : 0;
    if (total) *total = amount;
    if (free) *free = amount;
    return S_OK;
  }
};

}  // namespace

HResult builtinDirectDrawCreateEx(const void*, void** out, const void*, void* outer) {
  if (!out || outer) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (const HResult r = sys().answers().directDrawCreateResult; r < 0) return r;
  *out = static_cast<DirectDraw7*>(new ShimDirectDraw);
  return S_OK;
}

uint32_t detectedLocalVideoMemory() {
  for (int card = 0; card < 8; ++card) {
    const std::string path = "/sys/class/drm/card" + std::to_string(card) + "/device/mem_info_vram_total";
    std::FILE* f = std::fopen(path.c_str(), "r");
    // Card numbers may have gaps, so a missing entry moves on to the next.
    if (!f) continue;
    unsigned long long bytes = 0;
    const bool read = std::fscanf(f, "%llu", &bytes) == 1;
    std::fclose(f);
    // The result has 32 bits, so a card with 8 GB is reported as 0xFFFFFFFF instead of wrapping to
    // 0.
    if (read && bytes > 0) return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
  }
  return kFallbackVideoMemory;
}

}  // namespace platform
