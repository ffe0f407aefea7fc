#pragma once
// Signatures of the functions the built-in libraries export, as the callers
// cast the address they get from getProcAddress.
#include <cstdint>

#include "platform/system/win_types.h"

namespace platform::d3d9 {
class Direct3D9;
}

namespace platform {

// shell32.dll
using SHGetFolderPathWFn = HResult (*)(WindowHandle owner, int csidl, void* token, uint32_t flags,
                                       char16_t* path /* 260 units */);
using SHCreateDirectoryFn = int (*)(WindowHandle owner, const char16_t* path);
// strings.dll: the text of a string id; nothing in the game calls it.
using GetStringFn = const char16_t* (*)(int id);
// dxsetup\dsetup.dll
using DirectXSetupWFn = int (*)(WindowHandle owner, const char16_t* folder, uint32_t flags);
// d3d9.dll: the Direct3D object, null for an SDK version other than 32.
using Direct3DCreate9ExportFn = d3d9::Direct3D9* (*)(uint32_t sdkVersion);

// d3d9.dll's export answers through the graphics layer, which sets this at
// start; until then the export creates nothing.
void setDirect3DCreate9Handler(Direct3DCreate9ExportFn handler);

namespace dsound {
class DirectSound8;
}
// dsound.dll: the sound device; answers through the sound layer's handler,
// DSERR_NODRIVER until one is set.
using DirectSoundCreate8ExportFn = HResult (*)(const void* deviceId, dsound::DirectSound8** out, void* outer);
void setDirectSoundCreate8Handler(DirectSoundCreate8ExportFn handler);
DirectSoundCreate8ExportFn directSoundCreate8Handler();

}  // namespace platform
