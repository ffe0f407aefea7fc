#pragma once
// Signatures of the functions the built-in libraries export, as the callers
// cast the address they get from getProcAddress.
#include <cstdint>

#include "platform/system/win_types.h"

namespace platform {

// shell32.dll
using SHGetFolderPathWFn = HResult (*)(WindowHandle owner, int csidl, void* token, uint32_t flags,
                                       char16_t* path /* 260 units */);
using SHCreateDirectoryFn = int (*)(WindowHandle owner, const char16_t* path);
// strings.dll: the text of a string id; nothing in the game calls it.
using GetStringFn = const char16_t* (*)(int id);
// dxsetup\dsetup.dll
using DirectXSetupWFn = int (*)(WindowHandle owner, const char16_t* folder, uint32_t flags);

}  // namespace platform
