/*
 * Gives callers and backings one shared vocabulary: the interfaces pass these numbers and records,
 * and the argument checks judge them. Format numbers feed the size helpers, which turn a format
 * and a width or height into bytes and rows. State, operation and filter numbers travel as plain
 * uint32_t values, so the compiler cannot catch one kind used for another. Records start out
 * zeroed or with neutral defaults, and a caller fills in what it needs before handing them on.
 * Results are judged by their sign rather than by comparison with zero.
 */
#pragma once
// Numbers, records and result codes of the graphics layer, shaped like the
// Direct3D 9 calls the renderer was written against: the same meanings and
// values, so renderer code reads as it always did. Our own declarations.
#include <cstddef>
#include <cstdint>

#include "platform/system/win_types.h"

namespace platform::d3d9 {

using platform::E_FAIL;
using platform::E_OUTOFMEMORY;
using platform::HResult;
using platform::S_FALSE;
using platform::S_OK;
using platform::WindowHandle;

using MonitorHandle = void*;
using Color = uint32_t;  // 0xAARRGGBB

// The masks keep an oversized channel from spilling into its neighbour: 0x1FF counts as 0xFF. For
// example, (255, 16, 32, 48) gives 0xFF102030.
constexpr Color D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

constexpr uint32_t D3D_SDK_VERSION = 32;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

// ---------------------------------------------------------------- results
constexpr HResult makeResult(uint32_t code) { return static_cast<HResult>(code); }

constexpr HResult D3D_OK = 0;
// A success code although it is not zero, since its top bit is clear. Code that compares with
// D3D_OK instead of using SUCCEEDED would take it for a failure.
constexpr HResult D3DOK_NOAUTOGEN = makeResult(0x0876086Fu);
constexpr HResult E_PENDING = makeResult(0x8000000Au);
constexpr HResult E_NOTIMPL = makeResult(0x80004001u);
constexpr HResult E_NOINTERFACE = makeResult(0x80004002u);
constexpr HResult E_INVALIDARG = makeResult(0x80070057u);
// The Direct3D errors share the upper half 0x8876 and differ in the lower half. The top bit is
// set, which makes the value negative once makeResult has cast it.
constexpr HResult D3DERR_OUTOFVIDEOMEMORY = makeResult(0x8876017Cu);
constexpr HResult D3DERR_WASSTILLDRAWING = makeResult(0x8876021Cu);
constexpr HResult D3DERR_WRONGTEXTUREFORMAT = makeResult(0x88760818u);
constexpr HResult D3DERR_UNSUPPORTEDCOLOROPERATION = makeResult(0x88760819u);
constexpr HResult D3DERR_UNSUPPORTEDCOLORARG = makeResult(0x8876081Au);
constexpr HResult D3DERR_UNSUPPORTEDALPHAOPERATION = makeResult(0x8876081Bu);
constexpr HResult D3DERR_UNSUPPORTEDALPHAARG = makeResult(0x8876081Cu);
constexpr HResult D3DERR_TOOMANYOPERATIONS = makeResult(0x8876081Du);
constexpr HResult D3DERR_CONFLICTINGTEXTUREFILTER = makeResult(0x8876081Eu);
constexpr HResult D3DERR_UNSUPPORTEDFACTORVALUE = makeResult(0x8876081Fu);
constexpr HResult D3DERR_CONFLICTINGRENDERSTATE = makeResult(0x88760821u);
constexpr HResult D3DERR_UNSUPPORTEDTEXTUREFILTER = makeResult(0x88760822u);
constexpr HResult D3DERR_CONFLICTINGTEXTUREPALETTE = makeResult(0x88760826u);
constexpr HResult D3DERR_DRIVERINTERNALERROR = makeResult(0x88760827u);
constexpr HResult D3DERR_NOTFOUND = makeResult(0x88760866u);
constexpr HResult D3DERR_MOREDATA = makeResult(0x88760867u);
// A lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that it now can, so a
// recovery loop has to tell the two apart.
constexpr HResult D3DERR_DEVICELOST = makeResult(0x88760868u);
constexpr HResult D3DERR_DEVICENOTRESET = makeResult(0x88760869u);
constexpr HResult D3DERR_NOTAVAILABLE = makeResult(0x8876086Au);
constexpr HResult D3DERR_INVALIDDEVICE = makeResult(0x8876086Bu);
constexpr HResult D3DERR_INVALIDCALL = makeResult(0x8876086Cu);

// Relies on HResult being signed: 0x8876086C becomes negative and fails, while S_FALSE and
// D3DOK_NOAUTOGEN stay positive and count as success.
constexpr bool FAILED(HResult r) { return r < 0; }
constexpr bool SUCCEEDED(HResult r) { return r >= 0; }

// ---------------------------------------------------------------- formats
constexpr uint32_t makeFourCC(char a, char b, char c, char d) {
  // Going through uint8_t first stops a negative char from sign-extending over the higher bytes.
  // The first character lands in the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844.
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t D3DFMT_UNKNOWN = 0;
constexpr uint32_t D3DFMT_R8G8B8 = 20;
// Names list the channels from the highest bit down, so this layout matches Color, and on a
// little-endian machine the bytes in memory run blue, green, red, alpha.
constexpr uint32_t D3DFMT_A8R8G8B8 = 21;
constexpr uint32_t D3DFMT_X8R8G8B8 = 22;
constexpr uint32_t D3DFMT_R5G6B5 = 23;
constexpr uint32_t D3DFMT_X1R5G5B5 = 24;
constexpr uint32_t D3DFMT_A1R5G5B5 = 25;
constexpr uint32_t D3DFMT_A4R4G4B4 = 26;
constexpr uint32_t D3DFMT_R3G3B2 = 27;
constexpr uint32_t D3DFMT_A8 = 28;
constexpr uint32_t D3DFMT_A8R3G3B2 = 29;
constexpr uint32_t D3DFMT_X4R4G4B4 = 30;
constexpr uint32_t D3DFMT_A2B10G10R10 = 31;
// Red and blue are swapped against D3DFMT_A8R8G8B8, so copying texels between the two needs a
// channel swap even though both take 32 bits.
constexpr uint32_t D3DFMT_A8B8G8R8 = 32;
constexpr uint32_t D3DFMT_X8B8G8R8 = 33;
constexpr uint32_t D3DFMT_G16R16 = 34;
constexpr uint32_t D3DFMT_A2R10G10B10 = 35;
constexpr uint32_t D3DFMT_A16B16G16R16 = 36;
constexpr uint32_t D3DFMT_L8 = 50;
constexpr uint32_t D3DFMT_A8L8 = 51;
constexpr uint32_t D3DFMT_D16_LOCKABLE = 70;
constexpr uint32_t D3DFMT_D32 = 71;
constexpr uint32_t D3DFMT_D15S1 = 73;
constexpr uint32_t D3DFMT_D24S8 = 75;
constexpr uint32_t D3DFMT_D24X8 = 77;
constexpr uint32_t D3DFMT_D16 = 80;
// Index formats share the number space of the texel formats, and formatBits answers for them too:
// 16 bits is 2 bytes an index, 32 bits is 4.
constexpr uint32_t D3DFMT_INDEX16 = 101;
constexpr uint32_t D3DFMT_INDEX32 = 102;
constexpr uint32_t D3DFMT_R16F = 111;
constexpr uint32_t D3DFMT_G16R16F = 112;
constexpr uint32_t D3DFMT_A16B16G16R16F = 113;
constexpr uint32_t D3DFMT_R32F = 114;
constexpr uint32_t D3DFMT_G32R32F = 115;
constexpr uint32_t D3DFMT_A32B32G32R32F = 116;
// The block formats are character codes, far above the small numbers before them, so a format
// number cannot serve as an index into a small table.
constexpr uint32_t D3DFMT_DXT1 = makeFourCC('D', 'X', 'T', '1');
constexpr uint32_t D3DFMT_DXT2 = makeFourCC('D', 'X', 'T', '2');
constexpr uint32_t D3DFMT_DXT3 = makeFourCC('D', 'X', 'T', '3');
constexpr uint32_t D3DFMT_DXT4 = makeFourCC('D', 'X', 'T', '4');
constexpr uint32_t D3DFMT_DXT5 = makeFourCC('D', 'X', 'T', '5');

// Bits a texel (for block formats: of the block divided by its 16 texels); 0 when unknown.
uint32_t formatBits(uint32_t format);
bool isBlockCompressed(uint32_t format);
bool isDepthFormat(uint32_t format);
// Bytes of one row of texels (of 4x4 blocks for block formats) and of a whole level.
uint32_t formatPitch(uint32_t format, uint32_t width);
// Counts rows of blocks for block formats, to go with formatPitch: a 5 x 5 DXT1 level has 2 rows
// of 16 bytes, 32 bytes in total.
uint32_t formatRows(uint32_t format, uint32_t height);

// ---------------------------------------------------------------- device creation
constexpr uint32_t D3DDEVTYPE_HAL = 1;
constexpr uint32_t D3DDEVTYPE_REF = 2;
constexpr uint32_t D3DDEVTYPE_SW = 3;

// These are bits that combine into the behavior flags of createDevice, unlike the device types
// above, which are plain numbers.
constexpr uint32_t D3DCREATE_FPU_PRESERVE = 0x2;
constexpr uint32_t D3DCREATE_MULTITHREADED = 0x4;
constexpr uint32_t D3DCREATE_PUREDEVICE = 0x10;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Plain numbers starting at 1. PresentParameters::swapEffect starts at 0, which is none of them,
// so a caller has to choose one.
constexpr uint32_t D3DSWAPEFFECT_DISCARD = 1;
constexpr uint32_t D3DSWAPEFFECT_FLIP = 2;
constexpr uint32_t D3DSWAPEFFECT_COPY = 3;

// The default is zero and cannot be found by masking; compare for equality. The other intervals
// are single bits, so a capability mask can list several of them.
constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 0x1;
constexpr uint32_t D3DPRESENT_INTERVAL_TWO = 0x2;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr uint32_t D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;

constexpr uint32_t D3DMULTISAMPLE_NONE = 0;
// With this type the quality level selects the kind of multisampling. Types from 2 to 16 name a
// sample count directly.
constexpr uint32_t D3DMULTISAMPLE_NONMASKABLE = 1;
constexpr uint32_t D3DMULTISAMPLE_16_SAMPLES = 16;

constexpr uint32_t D3DBACKBUFFER_TYPE_MONO = 0;
constexpr uint32_t D3DSGR_NO_CALIBRATION = 0;
constexpr uint32_t D3DSGR_CALIBRATE = 1;
constexpr uint32_t D3DCURSOR_IMMEDIATE_UPDATE = 1;
constexpr uint32_t D3DENUM_WHQL_LEVEL = 2;

// ---------------------------------------------------------------- resources
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
// The query bits are questions for checkDeviceFormat, not properties to create a resource with.
constexpr uint32_t D3DUSAGE_QUERY_SRGBREAD = 0x10000;
constexpr uint32_t D3DUSAGE_QUERY_FILTER = 0x20000;
constexpr uint32_t D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000;

// Zero is a real pool, so a description left at its defaults reads as the default pool. In
// Direct3D 9, resources in this pool must be released before a device reset, while managed ones
// survive it.
constexpr uint32_t D3DPOOL_DEFAULT = 0;
constexpr uint32_t D3DPOOL_MANAGED = 1;
constexpr uint32_t D3DPOOL_SYSTEMMEM = 2;
constexpr uint32_t D3DPOOL_SCRATCH = 3;

constexpr uint32_t D3DRTYPE_SURFACE = 1;
constexpr uint32_t D3DRTYPE_VOLUME = 2;
constexpr uint32_t D3DRTYPE_TEXTURE = 3;
constexpr uint32_t D3DRTYPE_VOLUMETEXTURE = 4;
constexpr uint32_t D3DRTYPE_CUBETEXTURE = 5;
constexpr uint32_t D3DRTYPE_VERTEXBUFFER = 6;
constexpr uint32_t D3DRTYPE_INDEXBUFFER = 7;

constexpr uint32_t D3DLOCK_READONLY = 0x10;
constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
// A promise by the caller not to touch data that earlier draws may still read, which lets the lock
// return without waiting.
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
// The old contents are given up, so the caller must write whatever later draws will read.
constexpr uint32_t D3DLOCK_DISCARD = 0x2000;
constexpr uint32_t D3DLOCK_DONOTWAIT = 0x4000;
constexpr uint32_t D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

// As a mip filter this turns mipmapping off, leaving just the top level in use.
constexpr uint32_t D3DTEXF_NONE = 0;
constexpr uint32_t D3DTEXF_POINT = 1;
constexpr uint32_t D3DTEXF_LINEAR = 2;
constexpr uint32_t D3DTEXF_ANISOTROPIC = 3;

// ---------------------------------------------------------------- render states
constexpr uint32_t D3DRS_ZENABLE = 7;
// State numbers have gaps, such as 10 to 13, so being below kRenderStateCount does not by itself
// make a number a state.
constexpr uint32_t D3DRS_FILLMODE = 8;
constexpr uint32_t D3DRS_SHADEMODE = 9;
constexpr uint32_t D3DRS_ZWRITEENABLE = 14;
constexpr uint32_t D3DRS_ALPHATESTENABLE = 15;
constexpr uint32_t D3DRS_LASTPIXEL = 16;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DRS_ZFUNC = 23;
constexpr uint32_t D3DRS_ALPHAREF = 24;
constexpr uint32_t D3DRS_ALPHAFUNC = 25;
constexpr uint32_t D3DRS_DITHERENABLE = 26;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_FOGENABLE = 28;
constexpr uint32_t D3DRS_SPECULARENABLE = 29;
constexpr uint32_t D3DRS_FOGCOLOR = 34;
constexpr uint32_t D3DRS_FOGTABLEMODE = 35;
// State values are 32-bit integers, so float states such as this one carry the bits of the float:
// 1.0f is passed as 0x3F800000. Converting the number instead would give a wildly different value.
constexpr uint32_t D3DRS_FOGSTART = 36;
constexpr uint32_t D3DRS_FOGEND = 37;
constexpr uint32_t D3DRS_FOGDENSITY = 38;
constexpr uint32_t D3DRS_RANGEFOGENABLE = 48;
constexpr uint32_t D3DRS_STENCILENABLE = 52;
constexpr uint32_t D3DRS_STENCILFAIL = 53;
constexpr uint32_t D3DRS_STENCILZFAIL = 54;
constexpr uint32_t D3DRS_STENCILPASS = 55;
constexpr uint32_t D3DRS_STENCILFUNC = 56;
constexpr uint32_t D3DRS_STENCILREF = 57;
constexpr uint32_t D3DRS_STENCILMASK = 58;
constexpr uint32_t D3DRS_STENCILWRITEMASK = 59;
constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
// Wrap states come in two runs: 128 to 135 for coordinate sets 0 to 7, and from D3DRS_WRAP8 at 198
// for sets 8 to 15. Adding the set number to this constant is right for the first run alone.
constexpr uint32_t D3DRS_WRAP0 = 128;
constexpr uint32_t D3DRS_CLIPPING = 136;
constexpr uint32_t D3DRS_LIGHTING = 137;
constexpr uint32_t D3DRS_AMBIENT = 139;
constexpr uint32_t D3DRS_FOGVERTEXMODE = 140;
constexpr uint32_t D3DRS_COLORVERTEX = 141;
constexpr uint32_t D3DRS_LOCALVIEWER = 142;
constexpr uint32_t D3DRS_NORMALIZENORMALS = 143;
constexpr uint32_t D3DRS_DIFFUSEMATERIALSOURCE = 145;
constexpr uint32_t D3DRS_SPECULARMATERIALSOURCE = 146;
constexpr uint32_t D3DRS_AMBIENTMATERIALSOURCE = 147;
constexpr uint32_t D3DRS_EMISSIVEMATERIALSOURCE = 148;
constexpr uint32_t D3DRS_VERTEXBLEND = 151;
constexpr uint32_t D3DRS_CLIPPLANEENABLE = 152;
constexpr uint32_t D3DRS_POINTSIZE = 154;
constexpr uint32_t D3DRS_POINTSIZE_MIN = 155;
constexpr uint32_t D3DRS_POINTSPRITEENABLE = 156;
constexpr uint32_t D3DRS_POINTSCALEENABLE = 157;
constexpr uint32_t D3DRS_POINTSCALE_A = 158;
constexpr uint32_t D3DRS_POINTSCALE_B = 159;
constexpr uint32_t D3DRS_POINTSCALE_C = 160;
constexpr uint32_t D3DRS_MULTISAMPLEANTIALIAS = 161;
constexpr uint32_t D3DRS_MULTISAMPLEMASK = 162;
constexpr uint32_t D3DRS_PATCHEDGESTYLE = 163;
constexpr uint32_t D3DRS_DEBUGMONITORTOKEN = 165;
constexpr uint32_t D3DRS_POINTSIZE_MAX = 166;
constexpr uint32_t D3DRS_INDEXEDVERTEXBLENDENABLE = 167;
constexpr uint32_t D3DRS_COLORWRITEENABLE = 168;
constexpr uint32_t D3DRS_TWEENFACTOR = 170;
constexpr uint32_t D3DRS_BLENDOP = 171;
constexpr uint32_t D3DRS_POSITIONDEGREE = 172;
constexpr uint32_t D3DRS_NORMALDEGREE = 173;
constexpr uint32_t D3DRS_SCISSORTESTENABLE = 174;
constexpr uint32_t D3DRS_SLOPESCALEDEPTHBIAS = 175;
constexpr uint32_t D3DRS_ANTIALIASEDLINEENABLE = 176;
constexpr uint32_t D3DRS_MINTESSELLATIONLEVEL = 178;
constexpr uint32_t D3DRS_MAXTESSELLATIONLEVEL = 179;
constexpr uint32_t D3DRS_ADAPTIVETESS_X = 180;
constexpr uint32_t D3DRS_ADAPTIVETESS_Y = 181;
constexpr uint32_t D3DRS_ADAPTIVETESS_Z = 182;
constexpr uint32_t D3DRS_ADAPTIVETESS_W = 183;
constexpr uint32_t D3DRS_ENABLEADAPTIVETESSELLATION = 184;
// When set, the ordinary stencil states serve clockwise triangles and the CCW states below serve
// counter-clockwise ones.
constexpr uint32_t D3DRS_TWOSIDEDSTENCILMODE = 185;
constexpr uint32_t D3DRS_CCW_STENCILFAIL = 186;
constexpr uint32_t D3DRS_CCW_STENCILZFAIL = 187;
constexpr uint32_t D3DRS_CCW_STENCILPASS = 188;
constexpr uint32_t D3DRS_CCW_STENCILFUNC = 189;
// The write masks of render targets 1 to 3 are consecutive here, but target 0 has its mask at 168,
// so a loop over targets must treat it separately.
constexpr uint32_t D3DRS_COLORWRITEENABLE1 = 190;
constexpr uint32_t D3DRS_COLORWRITEENABLE2 = 191;
constexpr uint32_t D3DRS_COLORWRITEENABLE3 = 192;
constexpr uint32_t D3DRS_BLENDFACTOR = 193;
constexpr uint32_t D3DRS_SRGBWRITEENABLE = 194;
// A float passed as its bits, as is the slope-scaled bias.
constexpr uint32_t D3DRS_DEPTHBIAS = 195;
constexpr uint32_t D3DRS_WRAP8 = 198;
// While this is off, alpha blends with the colour factors and operation, and the three alpha
// states after it have no effect.
constexpr uint32_t D3DRS_SEPARATEALPHABLENDENABLE = 206;
constexpr uint32_t D3DRS_SRCBLENDALPHA = 207;
constexpr uint32_t D3DRS_DESTBLENDALPHA = 208;
constexpr uint32_t D3DRS_BLENDOPALPHA = 209;
// One past the highest render-state number.
constexpr uint32_t kRenderStateCount = 210;

constexpr uint32_t D3DZB_FALSE = 0;
constexpr uint32_t D3DZB_TRUE = 1;
constexpr uint32_t D3DFILL_POINT = 1;
constexpr uint32_t D3DFILL_WIREFRAME = 2;
constexpr uint32_t D3DFILL_SOLID = 3;
constexpr uint32_t D3DSHADE_GOURAUD = 2;
// The mode names the winding that is dropped, not the one that is kept.
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

// Less one, the numbers are bit sets of passing outcomes: 1 for less, 2 for equal, 4 for greater.
// LESSEQUAL is 4 - 1 = 3, which is 1 + 2, and ALWAYS is 8 - 1 = 7.
constexpr uint32_t D3DCMP_NEVER = 1;
constexpr uint32_t D3DCMP_LESS = 2;
constexpr uint32_t D3DCMP_EQUAL = 3;
constexpr uint32_t D3DCMP_LESSEQUAL = 4;
constexpr uint32_t D3DCMP_GREATER = 5;
constexpr uint32_t D3DCMP_NOTEQUAL = 6;
constexpr uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr uint32_t D3DCMP_ALWAYS = 8;

constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;

constexpr uint32_t D3DBLENDOP_ADD = 1;
constexpr uint32_t D3DBLENDOP_SUBTRACT = 2;
constexpr uint32_t D3DBLENDOP_REVSUBTRACT = 3;
constexpr uint32_t D3DBLENDOP_MIN = 4;
constexpr uint32_t D3DBLENDOP_MAX = 5;

constexpr uint32_t D3DSTENCILOP_KEEP = 1;
constexpr uint32_t D3DSTENCILOP_ZERO = 2;
constexpr uint32_t D3DSTENCILOP_REPLACE = 3;
// The SAT forms stop at the ends of the stencil range, while INCR and DECR wrap round: in 8 bits,
// 255 stays 255 with INCRSAT and becomes 0 with INCR.
constexpr uint32_t D3DSTENCILOP_INCRSAT = 4;
constexpr uint32_t D3DSTENCILOP_DECRSAT = 5;
constexpr uint32_t D3DSTENCILOP_INVERT = 6;
constexpr uint32_t D3DSTENCILOP_INCR = 7;
constexpr uint32_t D3DSTENCILOP_DECR = 8;

// One bit a channel: red 1, green 2, blue 4, alpha 8.
constexpr uint32_t D3DCOLORWRITEENABLE_ALL = 0xF;

// ---------------------------------------------------------------- texture stages and samplers
constexpr uint32_t kMaxTextureStages = 8;
// Larger than the stage count because pixel shaders can read 16 samplers, while fixed-function
// blending has at most 8 stages. Arrays for one must not be indexed with the limit of the other.
constexpr uint32_t kMaxSamplers = 16;

constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
// The bump matrix, scale and offset states are floats passed as their bits.
constexpr uint32_t D3DTSS_BUMPENVMAT00 = 7;
constexpr uint32_t D3DTSS_BUMPENVMAT01 = 8;
constexpr uint32_t D3DTSS_BUMPENVMAT10 = 9;
constexpr uint32_t D3DTSS_BUMPENVMAT11 = 10;
constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;
constexpr uint32_t D3DTSS_BUMPENVLSCALE = 22;
constexpr uint32_t D3DTSS_BUMPENVLOFFSET = 23;
constexpr uint32_t D3DTSS_TEXTURETRANSFORMFLAGS = 24;
constexpr uint32_t D3DTSS_COLORARG0 = 26;
constexpr uint32_t D3DTSS_ALPHAARG0 = 27;
constexpr uint32_t D3DTSS_RESULTARG = 28;
constexpr uint32_t D3DTSS_CONSTANT = 32;
// One past D3DTSS_CONSTANT. The numbers below it have gaps, such as 12 to 21.
constexpr uint32_t kTextureStageStateCount = 33;

// As a colour operation this ends the chain: later stages do not run either.
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_MODULATE2X = 5;
constexpr uint32_t D3DTOP_MODULATE4X = 6;
constexpr uint32_t D3DTOP_ADD = 7;

// Splits an argument into its source and modifiers. 0x12 has source 2, the texture, with
// D3DTA_COMPLEMENT on top, so the stage reads one minus the texture value.
constexpr uint32_t D3DTA_SELECTMASK = 0xF;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;
constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

constexpr uint32_t D3DSAMP_ADDRESSU = 1;
constexpr uint32_t D3DSAMP_ADDRESSV = 2;
constexpr uint32_t D3DSAMP_ADDRESSW = 3;
constexpr uint32_t D3DSAMP_BORDERCOLOR = 4;
constexpr uint32_t D3DSAMP_MAGFILTER = 5;
constexpr uint32_t D3DSAMP_MINFILTER = 6;
constexpr uint32_t D3DSAMP_MIPFILTER = 7;
// A float passed as its bits, like the float render states.
constexpr uint32_t D3DSAMP_MIPMAPLODBIAS = 8;
// The index of the most detailed level that may be used, so a larger number means a blurrier
// texture; 0 allows the full chain.
constexpr uint32_t D3DSAMP_MAXMIPLEVEL = 9;
constexpr uint32_t D3DSAMP_MAXANISOTROPY = 10;
constexpr uint32_t D3DSAMP_SRGBTEXTURE = 11;
constexpr uint32_t D3DSAMP_ELEMENTINDEX = 12;
constexpr uint32_t D3DSAMP_DMAPOFFSET = 13;
// States run from 1 to 13, so an array of this size can be indexed by state number, with entry 0
// unused.
constexpr uint32_t kSamplerStateCount = 14;

constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_MIRROR = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTADDRESS_BORDER = 4;

// ---------------------------------------------------------------- drawing
constexpr uint32_t D3DPT_POINTLIST = 1;
constexpr uint32_t D3DPT_LINELIST = 2;
constexpr uint32_t D3DPT_LINESTRIP = 3;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
constexpr uint32_t D3DPT_TRIANGLEFAN = 6;
// Vertices a draw of primitiveCount primitives reads; 0 for an unknown type.
uint32_t verticesForPrimitives(uint32_t primitiveType, uint32_t primitiveCount);

constexpr uint32_t D3DFVF_XYZ = 0x2;
constexpr uint32_t D3DFVF_XYZRHW = 0x4;
constexpr uint32_t D3DFVF_XYZW = 0x4002;
// The position is a field of several bits, not separate flags. D3DFVF_XYZW contains the bit of
// D3DFVF_XYZ, so mask with this first and compare the whole result; testing for 0x2 alone would
// confuse the two.
constexpr uint32_t D3DFVF_POSITION_MASK = 0x400E;
constexpr uint32_t D3DFVF_PSIZE = 0x20;
constexpr uint32_t D3DFVF_NORMAL = 0x10;
constexpr uint32_t D3DFVF_DIFFUSE = 0x40;
constexpr uint32_t D3DFVF_SPECULAR = 0x80;
// The number of texture coordinate sets is a count held from bit 8 upwards. Combining TEX1 with
// TEX2 gives 0x300, which means three sets, not two.
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;

constexpr uint8_t D3DDECLTYPE_FLOAT1 = 0;
constexpr uint8_t D3DDECLTYPE_FLOAT2 = 1;
constexpr uint8_t D3DDECLTYPE_FLOAT3 = 2;
constexpr uint8_t D3DDECLTYPE_FLOAT4 = 3;
// Reaches the shader as red, green, blue and alpha from 0 to 1, while D3DDECLTYPE_UBYTE4 delivers
// four numbers from 0 to 255 in memory order.
constexpr uint8_t D3DDECLTYPE_D3DCOLOR = 4;
constexpr uint8_t D3DDECLTYPE_UBYTE4 = 5;
constexpr uint8_t D3DDECLTYPE_SHORT2 = 6;
constexpr uint8_t D3DDECLTYPE_SHORT4 = 7;
constexpr uint8_t D3DDECLTYPE_UNUSED = 17;

constexpr uint8_t D3DDECLMETHOD_DEFAULT = 0;

constexpr uint8_t D3DDECLUSAGE_POSITION = 0;
constexpr uint8_t D3DDECLUSAGE_BLENDWEIGHT = 1;
constexpr uint8_t D3DDECLUSAGE_BLENDINDICES = 2;
constexpr uint8_t D3DDECLUSAGE_NORMAL = 3;
constexpr uint8_t D3DDECLUSAGE_PSIZE = 4;
constexpr uint8_t D3DDECLUSAGE_TEXCOORD = 5;
constexpr uint8_t D3DDECLUSAGE_TANGENT = 6;
constexpr uint8_t D3DDECLUSAGE_BINORMAL = 7;
constexpr uint8_t D3DDECLUSAGE_POSITIONT = 9;
constexpr uint8_t D3DDECLUSAGE_COLOR = 10;
constexpr uint8_t D3DDECLUSAGE_FOG = 11;

// One attribute of a vertex: where its bytes lie in a stream and what they mean. Fieldwise
// equality lets an element be compared directly with D3DDECL_END.
struct VertexElement {
  uint16_t stream = 0;
  // In bytes from the start of the vertex in its stream.
  uint16_t offset = 0;
  uint8_t type = D3DDECLTYPE_UNUSED;
  uint8_t method = D3DDECLMETHOD_DEFAULT;
  uint8_t usage = 0;
  // Tells several elements of one usage apart, such as texture coordinate sets 0 and 1.
  uint8_t usageIndex = 0;
  friend bool operator==(const VertexElement&, const VertexElement&) = default;
};
// The element that ends a declaration.
constexpr VertexElement D3DDECL_END{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
// Leaves room for 64 real elements; a search for the end marker can stop here when none turns up.
constexpr uint32_t kMaxVertexElements = 65;  // including the end marker

// ---------------------------------------------------------------- queries
constexpr uint32_t D3DQUERYTYPE_EVENT = 8;
constexpr uint32_t D3DQUERYTYPE_OCCLUSION = 9;
constexpr uint32_t D3DISSUE_END = 1;
constexpr uint32_t D3DISSUE_BEGIN = 2;
// Asks for pending commands to be sent to the device, so that a caller polling for a result does
// not wait for work still queued.
constexpr uint32_t D3DGETDATA_FLUSH = 1;

// ---------------------------------------------------------------- capabilities
constexpr uint32_t D3DCAPS2_FULLSCREENGAMMA = 0x20000;
constexpr uint32_t D3DCAPS2_CANCALIBRATEGAMMA = 0x100000;
constexpr uint32_t D3DCAPS2_CANMANAGERESOURCE = 0x10000000;
constexpr uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000;

// The upper half marks the shader kind: vertex shader 3.0 is 0xFFFE0300 and pixel shader 3.0 is
// 0xFFFF0300. Versions order correctly within one kind, but not across the two. The arguments are
// not masked, so each must fit in a byte.
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
// Ignores the upper half, so it serves both kinds: 0xFFFF0200 gives 2.
constexpr uint32_t D3DSHADER_VERSION_MAJOR(uint32_t version) { return (version >> 8) & 0xFF; }
constexpr uint32_t D3DSHADER_VERSION_MINOR(uint32_t version) { return version & 0xFF; }

// The fields of the capability record that the renderer reads.
struct ShaderCaps20 {
  uint32_t caps = 0;
  int32_t dynamicFlowControlDepth = 0;
  int32_t numTemps = 0;
  int32_t staticFlowControlDepth = 0;
  int32_t numInstructionSlots = 0;  // pixel shaders only
};

// Zero-initialised, so a capability that is not filled in reads as absent and a limit as 0.
struct Caps {
  uint32_t deviceType = 0;
  uint32_t adapterOrdinal = 0;
  uint32_t caps = 0;
  uint32_t caps2 = 0;
  uint32_t caps3 = 0;
  uint32_t presentationIntervals = 0;
  uint32_t cursorCaps = 0;
  uint32_t devCaps = 0;
  uint32_t rasterCaps = 0;
  uint32_t zCmpCaps = 0;
  uint32_t srcBlendCaps = 0;
  uint32_t destBlendCaps = 0;
  uint32_t alphaCmpCaps = 0;
  uint32_t textureCaps = 0;
  uint32_t textureFilterCaps = 0;
  uint32_t textureAddressCaps = 0;
  uint32_t maxTextureWidth = 0;
  uint32_t maxTextureHeight = 0;
  uint32_t maxAnisotropy = 0;
  uint32_t stencilCaps = 0;
  uint32_t textureOpCaps = 0;
  uint32_t maxTextureBlendStages = 0;
  uint32_t maxSimultaneousTextures = 0;
  uint32_t maxPrimitiveCount = 0;
  uint32_t maxVertexIndex = 0;
  uint32_t maxStreams = 0;
  uint32_t maxStreamStride = 0;
  uint32_t vertexShaderVersion = 0;
  uint32_t maxVertexShaderConst = 0;
  uint32_t pixelShaderVersion = 0;
  uint32_t numSimultaneousRTs = 0;
  ShaderCaps20 vs20Caps;
  ShaderCaps20 ps20Caps;
  uint32_t maxVertexShader30InstructionSlots = 0;
  uint32_t maxPixelShader30InstructionSlots = 0;
};

// ---------------------------------------------------------------- records
struct Rect {
  // By Direct3D convention right and bottom lie one past the last texel, so width is right minus
  // left: 10 to 14 covers 4 texels. The fields are signed and may hold negative coordinates.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Equality includes the refresh rate, so the same size at 60 and at 75 Hz is two different modes.
struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshRate = 0;
  uint32_t format = D3DFMT_UNKNOWN;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

struct AdapterIdentifier {
  // The size includes the terminating zero, leaving 511 characters at most.
  char driver[512] = {};
  char description[512] = {};
  char deviceName[32] = {};
  int64_t driverVersion = 0;
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  uint32_t subSysId = 0;
  uint32_t revision = 0;
  platform::Uuid deviceIdentifier;
  uint32_t whqlLevel = 0;
};

// Passed by pointer to createDevice and reset, since the device completes the values. Keep a
// separate copy if the original request is needed again.
struct PresentParameters {
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  uint32_t backBufferFormat = D3DFMT_UNKNOWN;
  uint32_t backBufferCount = 0;
  uint32_t multiSampleType = D3DMULTISAMPLE_NONE;
  uint32_t multiSampleQuality = 0;
  uint32_t swapEffect = 0;
  WindowHandle deviceWindow = nullptr;
  // An integer used as a truth value. The default of 0 means full screen, so a windowed device has
  // to be asked for.
  int32_t windowed = 0;
  int32_t enableAutoDepthStencil = 0;
  // Has meaning when enableAutoDepthStencil is set.
  uint32_t autoDepthStencilFormat = D3DFMT_UNKNOWN;
  uint32_t flags = 0;
  uint32_t fullScreenRefreshRateInHz = 0;
  uint32_t presentationInterval = 0;
};

struct SurfaceDesc {
  uint32_t format = D3DFMT_UNKNOWN;
  uint32_t type = 0;
  uint32_t usage = 0;
  uint32_t pool = 0;
  uint32_t multiSampleType = 0;
  uint32_t multiSampleQuality = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct VertexBufferDesc {
  uint32_t format = 0;
  uint32_t type = D3DRTYPE_VERTEXBUFFER;
  uint32_t usage = 0;
  uint32_t pool = 0;
  // In bytes, not vertices.
  uint32_t size = 0;
  uint32_t fvf = 0;
};

struct IndexBufferDesc {
  uint32_t format = D3DFMT_INDEX16;
  uint32_t type = D3DRTYPE_INDEXBUFFER;
  uint32_t usage = 0;
  uint32_t pool = 0;
  // In bytes: 600 bytes hold 300 indices of 16 bits or 150 of 32 bits.
  uint32_t size = 0;
};

struct LockedRect {
  // Bytes from one row to the next, or from one row of blocks to the next for block formats. It
  // may exceed the bytes a row needs, so step by it and not by the texel width.
  int32_t pitch = 0;
  void* bits = nullptr;
};

// The defaults describe an empty area with a depth range of 0 to 0, so set the size and maxZ
// before use. Equality compares the depths exactly, without tolerance.
struct Viewport9 {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 0.0f;
  friend bool operator==(const Viewport9&, const Viewport9&) = default;
};

// Maps an 8-bit level to a 16-bit output for each channel. A default ramp is zero throughout,
// which is black; an identity ramp holds i * 257, so entry 255 is 65535.
struct GammaRamp {
  uint16_t red[256] = {};
  uint16_t green[256] = {};
  uint16_t blue[256] = {};
};

}  // namespace platform::d3d9
