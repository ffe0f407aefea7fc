/*
 * Implements a Direct3D 9 style device that runs without graphics hardware: it checks arguments,
 * keeps bound state in memory, writes clears, fills and copies into byte arrays, and logs what it
 * was asked to do. A recorded call goes first through enter, which counts it and may hand back a
 * queued result, then through its argument checks, and only then changes state. Bound objects live
 * in slots changed through bind, and draws end in recordDraw, which snapshots those slots together
 * with vertex bytes. Draws must fall between beginScene and endScene, present outside them, and
 * reset needs default-pool objects released first.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "platform/d3d9/call_rules.h"
#include "platform/d3d9/device_defaults.h"
#include "platform/d3d9/recording_objects.h"
#include "platform/d3d9/slot_binding.h"

namespace platform::d3d9 {

using namespace recording;

namespace {

// Gives null both for a null pointer and for an object of another class, so callers can reject the
// two cases with one test of the result.
template <class T>
T* asOurs(Unknown* object) {
  return dynamic_cast<T*>(object);
}

// Writes a colour into one texel of a colour format; false for formats kept only as bytes.
bool writeColour(uint8_t* texel, uint32_t format, Color c) {
  // Copies go through memcpy because the texel pointer points into a byte array and carries no
  // alignment promise for wider types.
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: std::memcpy(texel, &c, 4); return true;
    case D3DFMT_R5G6B5: {
      // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha. For 0xFFFF8040 the
      // three parts are 0xF800, 0x0400 and 0x0008, which gives 0xFC08.
      const uint16_t v = static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
      std::memcpy(texel, &v, 2);
      return true;
    }
    default: return false;
  }
}

}  // namespace

// Turns a call into a printable name by using its enum value as an index into the table.
const char* deviceCallName(DeviceCall call) {
  // Entries must stand in the same order as the DeviceCall enumerators. The assertion after the
  // table catches a missing or extra name but not two that are swapped.
  static const char* const names[] = {"TestCooperativeLevel",
                                      "Reset",
                                      "Present",
                                      "GetDirect3D",
                                      "GetDeviceCaps",
                                      "GetDisplayMode",
                                      "GetAvailableTextureMem",
                                      "SetCursorPosition",
                                      "ShowCursor",
                                      "SetGammaRamp",
                                      "GetGammaRamp",
                                      "CreateTexture",
                                      "CreateVertexBuffer",
                                      "CreateIndexBuffer",
                                      "CreateDepthStencilSurface",
                                      "CreateOffscreenPlainSurface",
                                      "CreateVertexDeclaration",
                                      "CreateVertexShader",
                                      "CreatePixelShader",
                                      "CreateQuery",
                                      "GetBackBuffer",
                                      "GetRenderTarget",
                                      "SetRenderTarget",
                                      "GetDepthStencilSurface",
                                      "SetDepthStencilSurface",
                                      "StretchRect",
                                      "ColorFill",
                                      "GetRenderTargetData",
                                      "BeginScene",
                                      "EndScene",
                                      "Clear",
                                      "SetViewport",
                                      "GetViewport",
                                      "SetRenderState",
                                      "GetRenderState",
                                      "SetTextureStageState",
                                      "GetTextureStageState",
                                      "SetSamplerState",
                                      "GetSamplerState",
                                      "SetTexture",
                                      "GetTexture",
                                      "SetVertexDeclaration",
                                      "GetVertexDeclaration",
                                      "SetFVF",
                                      "GetFVF",
                                      "SetStreamSource",
                                      "GetStreamSource",
                                      "SetIndices",
                                      "GetIndices",
                                      "SetVertexShader",
                                      "GetVertexShader",
                                      "SetPixelShader",
                                      "GetPixelShader",
                                      "SetVertexShaderConstantF",
                                      "SetVertexShaderConstantI",
                                      "SetVertexShaderConstantB",
                                      "SetPixelShaderConstantF",
                                      "DrawPrimitive",
                                      "DrawIndexedPrimitive",
                                      "DrawPrimitiveUP",
                                      "TextureLockRect",
                                      "TextureUnlockRect",
                                      "TextureAddDirtyRect",
                                      "TextureGetSurfaceLevel",
                                      "SurfaceLockRect",
                                      "SurfaceUnlockRect",
                                      "VertexBufferLock",
                                      "VertexBufferUnlock",
                                      "IndexBufferLock",
                                      "IndexBufferUnlock",
                                      "QueryIssue",
                                      "QueryGetData"};
  static_assert(std::size(names) == static_cast<size_t>(DeviceCall::Count));
  const auto i = static_cast<size_t>(call);
  // A value outside the enum, Count included, yields "?" instead of a read past the table.
  return i < std::size(names) ? names[i] : "?";
}

// Takes a reference on the parent Direct3D object, which the destructor gives back. The implicit
// surfaces have to be made before the default states, because setDefaultStates puts them into the
// render target and depth slots.
RecordingDevice::RecordingDevice(RecordingDirect3D* direct3D, const Creation& creation,
                                 const PresentParameters& parameters, const AdapterScript& adapter,
                                 const DeviceScript& script)
    : direct3D_(direct3D), creation_(creation), parameters_(parameters), adapter_(adapter), script_(script) {
  direct3D_->addRef();
  // The reported caps start as a copy of the adapter's, with device type and ordinal replaced by
  // the ones this device was created with.
  caps_ = adapter_.caps;
  caps_.deviceType = creation.deviceType;
  caps_.adapterOrdinal = creation.adapter;
  for (uint32_t i = 0; i < 256; ++i) {
    // Multiplying by 257 spreads 8 bits evenly over 16, an identity ramp: 0 stays 0, 128 becomes
    // 32896 and 255 becomes 65535.
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<uint16_t>(i * 257);
  }
  makeImplicitSurfaces();
  setDefaultStates();
}

RecordingDevice::~RecordingDevice() {
  // Set first, because objects let go below may come back through removeChild, which would
  // otherwise delete a device that is already being destroyed.
  releasing_ = true;
  unbindAll();
  destroyImplicitSurfaces();
  direct3D_->release();
}

// The returned count adds the objects made on the device to the outside references, and release
// reports in the same way.
uint32_t RecordingDevice::addRef() { return ++refs_ + children_; }

// Drops one outside reference and returns the outside references plus the children still alive.
// With one reference and two children, one of which goes when its slot is emptied, the call
// returns 1 and the device lives on until that last child calls removeChild.
uint32_t RecordingDevice::release() {
  // With no outside references left, a further release must not decrement, since the unsigned
  // count would wrap round.
  if (refs_ == 0) return children_;
  if (--refs_ > 0) return refs_ + children_;
  // The last outside reference: what the device holds bound goes, and the
  // device itself goes once nothing made on it is left.
  releasing_ = true;
  // The releasing_ flag is up during this call so that the last child to go cannot delete the
  // device while its slots are still being walked.
  unbindAll();
  releasing_ = false;
  // Copied to a local because members can't be read once the device has deleted itself.
  const uint32_t left = children_;
  if (left == 0) delete this;
  return left;
}

// The other half of release: a device without outside references is kept alive by its children,
// and the last of them deletes it here. While releasing_ is set, whoever set it is in charge of
// the deletion.
void RecordingDevice::removeChild() {
  --children_;
  if (refs_ == 0 && children_ == 0 && !releasing_) delete this;
}

// Common gate of the recorded calls. The call is counted before the queue is looked at, so calls
// answered by an injected result count too. An empty optional tells the caller to carry on; a
// value is to be returned at once, before arguments are checked or state is touched.
std::optional<HResult> RecordingDevice::enter(DeviceCall call) {
  const auto i = static_cast<size_t>(call);
  ++calls_[i];
  if (injected_[i].empty()) return std::nullopt;
  // A queue entry can itself be empty, which stands for one call that runs normally. It is used up
  // like the others.
  const std::optional<HResult> r = injected_[i].front();
  injected_[i].pop_front();
  return r;
}

// Queues the same result for the next calls of this kind, behind whatever is queued already. A
// success code also cuts the call short, so the caller sees success although nothing was done.
void RecordingDevice::injectResult(DeviceCall call, HResult result, uint32_t times) {
  for (uint32_t i = 0; i < times; ++i) injected_[static_cast<size_t>(call)].push_back(result);
}

// Puts empty entries in front of the result. On an empty queue, a skip of 2 lets the first two
// calls through and makes the third return the result; entries queued earlier are used up before
// these.
void RecordingDevice::injectResultAfter(DeviceCall call, uint32_t skip, HResult result) {
  auto& queue = injected_[static_cast<size_t>(call)];
  queue.insert(queue.end(), skip, std::nullopt);
  queue.push_back(result);
}

uint32_t RecordingDevice::totalCalls() const {
  uint32_t n = 0;
  for (uint32_t c : calls_) n += c;
  return n;
}

// Forgets the logged calls, states, clears, draws and the present count. Queued results, current
// device state and the reset count stay, so a caller can clear after set-up and then look at one
// stretch of work alone.
void RecordingDevice::clearRecords() {
  calls_.fill(0);
  stateCalls_.clear();
  clears_.clear();
  draws_.clear();
  presents_ = 0;
}

// Reads the state without counting a call. Out-of-range arguments give 0, which can't be told
// apart from a stored 0.
uint32_t RecordingDevice::textureStageState(uint32_t stage, uint32_t type) const {
  return stage < kMaxTextureStages && type < kTextureStageStateCount ? stageStates_[stage][type] : 0;
}

uint32_t RecordingDevice::samplerState(uint32_t sampler, uint32_t type) const {
  return sampler < kMaxSamplers && type < kSamplerStateCount ? samplerStates_[sampler][type] : 0;
}

Surface9* RecordingDevice::backBuffer() const { return implicitBackBuffer_; }

// Tries the concrete classes in turn, since the object arrives as its base type, and compares the
// owner of the first match. Null and unlisted classes give false, so callers for which null means
// unbind have to test for null beforehand.
bool RecordingDevice::ownsObject(Unknown* object) const {
  if (auto* s = dynamic_cast<Surface*>(object)) return s->owner() == this;
  if (auto* t = dynamic_cast<Texture*>(object)) return t->owner() == this;
  if (auto* v = dynamic_cast<VertexBuffer*>(object)) return v->owner() == this;
  if (auto* b = dynamic_cast<IndexBuffer*>(object)) return b->owner() == this;
  if (auto* d = dynamic_cast<Declaration*>(object)) return d->owner() == this;
  if (auto* vs = dynamic_cast<VertexShader*>(object)) return vs->owner() == this;
  if (auto* ps = dynamic_cast<PixelShader*>(object)) return ps->owner() == this;
  return false;
}

bool RecordingDevice::supportsFormat(const std::set<uint32_t>& formats, uint32_t format) const {
  return formats.count(format) != 0;
}

// Number of quality levels for a multisample type: 1 without multisampling, 0 for a type the
// adapter does not list. createDepthStencilSurface passes the number on to its argument check.
uint32_t RecordingDevice::qualityLevels(uint32_t multiSampleType) const {
  if (multiSampleType == D3DMULTISAMPLE_NONE) return 1;
  return adapter_.multiSampleTypes.count(multiSampleType) ? adapter_.multiSampleQualityLevels : 0;
}

// Apart from setDefaultStates, which places the implicit surfaces directly, slots are changed
// through this helper, so the handling of held references stays in one place. A null object
// empties the slot.
template <class T>
void RecordingDevice::bind(T*& slot, T* object) {
  bindHeldObject<Surface>(slot, object);
}

// Empties the object slots and zeroes the stream offsets and strides. Render states, shader
// constants, fvf_ and the viewport are left alone; setDefaultStates resets those.
void RecordingDevice::unbindAll() {
  for (auto& t : textures_) bind<BaseTexture9>(t, nullptr);
  for (auto& s : streams_) {
    bind<VertexBuffer9>(s.buffer, nullptr);
    s.offset = s.stride = 0;
  }
  bind<IndexBuffer9>(indices_, nullptr);
  bind<VertexDeclaration9>(declaration_, nullptr);
  bind<VertexShader9>(vertexShader_, nullptr);
  bind<PixelShader9>(pixelShader_, nullptr);
  for (auto& rt : renderTargets_) bind<Surface9>(rt, nullptr);
  bind<Surface9>(depthStencil_, nullptr);
}

// Builds the back buffer, and a depth surface if one was asked for, from the stored parameters.
// Both share size and multisampling, so parameters_ must hold its final values before this runs.
void RecordingDevice::makeImplicitSurfaces() {
  implicitBackBuffer_ = new Surface(this, parameters_.backBufferWidth, parameters_.backBufferHeight,
                                    parameters_.backBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                    parameters_.multiSampleType, parameters_.multiSampleQuality, true);
  if (parameters_.enableAutoDepthStencil) {
    implicitDepthStencil_ = new Surface(this, parameters_.backBufferWidth, parameters_.backBufferHeight,
                                        parameters_.autoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                        parameters_.multiSampleType, parameters_.multiSampleQuality, true);
  }
}

// The slots must have been emptied by unbindAll first, or they would still point at surfaces the
// device has given up. The casts hold because makeImplicitSurfaces creates both objects as
// Surface.
void RecordingDevice::destroyImplicitSurfaces() {
  if (implicitBackBuffer_) static_cast<Surface*>(implicitBackBuffer_)->destroyImplicit();
  if (implicitDepthStencil_) static_cast<Surface*>(implicitDepthStencil_)->destroyImplicit();
  implicitBackBuffer_ = implicitDepthStencil_ = nullptr;
}

// Brings the device to the state it has after creation or a successful reset. It reads parameters_
// and the implicit surfaces, so both must be up to date.
void RecordingDevice::setDefaultStates() {
  unbindAll();
  defaultRenderStates(renderStates_, parameters_.enableAutoDepthStencil != 0);
  defaultStageStates(stageStates_);
  defaultSamplerStates(samplerStates_);
  fvf_ = 0;
  for (auto& c : vsConstantsF_) c.fill(0.0f);
  for (auto& c : psConstantsF_) c.fill(0.0f);
  // Assigned directly, not through bind. That works because unbindAll has just emptied the slots,
  // so no earlier object is overwritten without being let go.
  renderTargets_[0] = implicitBackBuffer_;
  depthStencil_ = implicitDepthStencil_;
  viewport_ = fullViewport(parameters_.backBufferWidth, parameters_.backBufferHeight);
  inScene_ = false;
}

// ---------------------------------------------------------------- lifetime

HResult RecordingDevice::testCooperativeLevel() {
  if (auto r = enter(DeviceCall::TestCooperativeLevel)) return *r;
  // The flag reports the loss once and is then cleared. After a failed reset of a working device
  // the first test returns D3DERR_DEVICELOST, the next returns D3DERR_DEVICENOTRESET, and that
  // answer stays until a reset succeeds.
  if (lostByReset_) {
    lostByReset_ = false;
    return D3DERR_DEVICELOST;
  }
  switch (status_) {
    case DeviceStatus::Lost: return D3DERR_DEVICELOST;
    case DeviceStatus::NotReset: return D3DERR_DEVICENOTRESET;
    case DeviceStatus::DriverInternalError: return D3DERR_DRIVERINTERNALERROR;
    default: return D3D_OK;
  }
}

// A reset that fails leaves the device lost, unless it was waiting for a
// reset already; nothing keeps it lost, so the next cooperative-level test
// (or present, or reset) reports the loss and the device then waits for a reset.
HResult RecordingDevice::failReset(HResult result) {
  if (status_ == DeviceStatus::Operational) {
    status_ = DeviceStatus::NotReset;
    lostByReset_ = true;
  }
  return result;
}

// Checks everything that can fail before it touches bindings or surfaces, so a refused reset
// leaves those as they were. An injected result returns even earlier and doesn't change the device
// status.
HResult RecordingDevice::reset(PresentParameters* parameters) {
  if (auto r = enter(DeviceCall::Reset)) return *r;
  if (!parameters) return failReset(D3DERR_INVALIDCALL);
  // This attempt uses up the pending loss report and does nothing else; the device stays in
  // NotReset, so the next reset can go through.
  if (lostByReset_) {
    lostByReset_ = false;
    return D3DERR_DEVICELOST;
  }
  if (status_ == DeviceStatus::Lost) return D3DERR_DEVICELOST;
  if (status_ == DeviceStatus::DriverInternalError) return D3DERR_DRIVERINTERNALERROR;
  // Everything on the graphics processor must have been let go, the
  // device's own surfaces included.
  if (defaultPoolObjects_ != 0) return failReset(D3DERR_INVALIDCALL);
  auto* back = static_cast<Surface*>(implicitBackBuffer_);
  auto* depth = static_cast<Surface*>(implicitDepthStencil_);
  // Surfaces the caller obtained, for instance from getBackBuffer, and still holds would outlive
  // their replacement below, so the reset is refused.
  if ((back && back->externallyHeld()) || (depth && depth->externallyHeld())) return failReset(D3DERR_INVALIDCALL);
  // Work is done on a copy, so the caller's structure is changed only after
  // completePresentParameters has succeeded.
  PresentParameters p = *parameters;
  if (const HResult r = direct3D_->completePresentParameters(creation_.adapter, p); FAILED(r)) return failReset(r);
  *parameters = p;
  parameters_ = p;
  // Order matters from here on: slots are emptied before the old surfaces go, new surfaces are
  // made from the new parameters, and the default states then bind them and size the viewport.
  // inScene_ is cleared along the way, so a reset also ends an open scene.
  unbindAll();
  destroyImplicitSurfaces();
  makeImplicitSurfaces();
  setDefaultStates();
  status_ = DeviceStatus::Operational;
  ++resets_;
  return D3D_OK;
}

HResult RecordingDevice::present(const Rect*, const Rect*, WindowHandle, const void*) {
  if (auto r = enter(DeviceCall::Present)) return *r;
  if (lostByReset_) {
    lostByReset_ = false;
    return D3DERR_DEVICELOST;
  }
  // Unlike testCooperativeLevel, a device waiting for a reset is reported as lost here, so a
  // caller has to ask that method which of the two it is.
  if (status_ == DeviceStatus::Lost || status_ == DeviceStatus::NotReset) return D3DERR_DEVICELOST;
  if (status_ == DeviceStatus::DriverInternalError) return D3DERR_DRIVERINTERNALERROR;
  // Presenting between beginScene and endScene is refused and does not add to the present count.
  if (inScene_) return D3DERR_INVALIDCALL;
  ++presents_;
  return D3D_OK;
}

HResult RecordingDevice::getDirect3D(Direct3D9** out) {
  if (auto r = enter(DeviceCall::GetDirect3D)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  // The reference belongs to the caller, who must release it. The other getters that hand out
  // objects work in the same way.
  direct3D_->addRef();
  *out = direct3D_;
  return D3D_OK;
}

HResult RecordingDevice::getDeviceCaps(Caps* out) {
  if (auto r = enter(DeviceCall::GetDeviceCaps)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = caps_;
  return D3D_OK;
}

// Not recorded: a plain read that renderers make when they take the device over.
HResult RecordingDevice::getPresentParameters(PresentParameters* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = parameters_;
  return D3D_OK;
}

HResult RecordingDevice::getDisplayMode(uint32_t swapChain, DisplayMode* out) {
  if (auto r = enter(DeviceCall::GetDisplayMode)) return *r;
  if (!out || swapChain != 0) return D3DERR_INVALIDCALL;
  // A windowed device shows the desktop's mode. A full-screen one looks for its mode in the
  // adapter's list and, if none is found, builds the answer from the present parameters.
  if (parameters_.windowed) {
    *out = adapter_.desktop;
  } else {
    // The listed mode the device took: a refresh rate of 0 asked for the adapter's choice.
    const DisplayMode* mode = fullScreenMode(parameters_, adapter_.modes);
    *out = mode ? *mode
                : DisplayMode{parameters_.backBufferWidth, parameters_.backBufferHeight,
                              parameters_.fullScreenRefreshRateInHz, parameters_.backBufferFormat};
  }
  return D3D_OK;
}

uint32_t RecordingDevice::getAvailableTextureMem() {
  // This method has no HResult to return, so a queued result is taken off the queue and dropped
  // while the call goes on. The cursor and gamma methods below do the same.
  enter(DeviceCall::GetAvailableTextureMem);
  return script_.availableTextureMemory;
}

void RecordingDevice::setCursorPosition(int32_t x, int32_t y, uint32_t) {
  enter(DeviceCall::SetCursorPosition);
  cursorX_ = x;
  cursorY_ = y;
}

// Returns the visibility from before the call, so the old value is saved before it is overwritten.
bool RecordingDevice::showCursor(bool show) {
  enter(DeviceCall::ShowCursor);
  const bool was = cursorShown_;
  cursorShown_ = show;
  return was;
}

void RecordingDevice::setGammaRamp(uint32_t swapChain, uint32_t, const GammaRamp* ramp) {
  enter(DeviceCall::SetGammaRamp);
  // A swap chain other than 0 or a null ramp is ignored without a sign to the caller, although the
  // call has been counted.
  if (swapChain == 0 && ramp) gamma_ = *ramp;
}

void RecordingDevice::getGammaRamp(uint32_t swapChain, GammaRamp* out) {
  enter(DeviceCall::GetGammaRamp);
  if (swapChain == 0 && out) *out = gamma_;
}

// ---------------------------------------------------------------- resources

HResult RecordingDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       uint32_t format, uint32_t pool, Texture9** out, void*) {
  if (auto r = enter(DeviceCall::CreateTexture)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The output was set to null before this check, so a texture refused from here on leaves the
  // caller with null and not with a stale pointer.
  if (const HResult r = checkTextureArguments(width, height, usage, pool, caps_); FAILED(r)) return r;
  // Usage picks the format list to search. If both usage flags were set, the render target list
  // would be taken, because it is tested first.
  const std::set<uint32_t>& formats = (usage & D3DUSAGE_RENDERTARGET)   ? adapter_.renderTargetFormats
                                      : (usage & D3DUSAGE_DEPTHSTENCIL) ? adapter_.depthStencilFormats
                                                                        : adapter_.textureFormats;
  // Scratch textures need no hardware support, only a format the layer can hold.
  if (formatBits(format) == 0 || (pool != D3DPOOL_SCRATCH && !supportsFormat(formats, format))) {
    return D3DERR_INVALIDCALL;
  }
  *out = new Texture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HResult RecordingDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                            VertexBuffer9** out, void*) {
  if (auto r = enter(DeviceCall::CreateVertexBuffer)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkVertexBufferArguments(length, usage, pool); FAILED(r)) return r;
  *out = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HResult RecordingDevice::createIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                           IndexBuffer9** out, void*) {
  if (auto r = enter(DeviceCall::CreateIndexBuffer)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkIndexBufferArguments(length, usage, format, pool); FAILED(r)) return r;
  *out = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

HResult RecordingDevice::createDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                   uint32_t multiSample, uint32_t multiSampleQuality, bool,
                                                   Surface9** out, void*) {
  if (auto r = enter(DeviceCall::CreateDepthStencilSurface)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The quality level limit depends on the multisample type, so it is worked out here and passed
  // in; an unlisted type arrives as 0 levels.
  if (const HResult r = checkDepthStencilArguments(width, height, format, multiSample, multiSampleQuality,
                                                   qualityLevels(multiSample), caps_);
      FAILED(r)) {
    return r;
  }
  // The argument check doesn't see the adapter's depth formats, so they are tested separately.
  if (!supportsFormat(adapter_.depthStencilFormats, format)) return D3DERR_INVALIDCALL;
  *out = new Surface(this, width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample,
                     multiSampleQuality, false);
  return D3D_OK;
}

HResult RecordingDevice::createOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                                     Surface9** out, void*) {
  if (auto r = enter(DeviceCall::CreateOffscreenPlainSurface)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkOffscreenPlainArguments(width, height, format, pool); FAILED(r)) return r;
  *out = new Surface(this, width, height, format, 0, pool, D3DMULTISAMPLE_NONE, 0, false);
  return D3D_OK;
}

HResult RecordingDevice::createVertexDeclaration(const VertexElement* elements, VertexDeclaration9** out) {
  if (auto r = enter(DeviceCall::CreateVertexDeclaration)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The caller's elements are read into this list, which is then moved into the declaration, so
  // the object works on its own copy.
  std::vector<VertexElement> list;
  if (const HResult r = readDeclaration(elements, list); FAILED(r)) return r;
  *out = new Declaration(this, std::move(list));
  return D3D_OK;
}

HResult RecordingDevice::createVertexShader(const void* code, uint32_t size, VertexShader9** out) {
  if (auto r = enter(DeviceCall::CreateVertexShader)) return *r;
  // Code and size are both required. A failure returns before the output is written, so the
  // caller's pointer keeps its old value.
  if (!out || !code || size == 0) return D3DERR_INVALIDCALL;
  *out = new VertexShader(this, code, size);
  return D3D_OK;
}

HResult RecordingDevice::createPixelShader(const void* code, uint32_t size, PixelShader9** out) {
  if (auto r = enter(DeviceCall::CreatePixelShader)) return *r;
  if (!out || !code || size == 0) return D3DERR_INVALIDCALL;
  *out = new PixelShader(this, code, size);
  return D3D_OK;
}

HResult RecordingDevice::createQuery(uint32_t type, Query9** out) {
  if (auto r = enter(DeviceCall::CreateQuery)) return *r;
  // The type is tested before the output pointer, and a null output is accepted. A caller can thus
  // ask whether a query type is supported without creating a query.
  if (!script_.queryTypes.count(type)) return D3DERR_NOTAVAILABLE;
  if (out) *out = new Query(this, type);
  return D3D_OK;
}

// ---------------------------------------------------------------- surfaces and targets

HResult RecordingDevice::getBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface9** out) {
  if (auto r = enter(DeviceCall::GetBackBuffer)) return *r;
  // There is one swap chain with one back buffer, so 0 is the sole accepted value for both
  // numbers.
  if (!out || swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  implicitBackBuffer_->addRef();
  *out = implicitBackBuffer_;
  return D3D_OK;
}

HResult RecordingDevice::getRenderTarget(uint32_t index, Surface9** out) {
  if (auto r = enter(DeviceCall::GetRenderTarget)) return *r;
  // Two limits apply: what the caps allow and how many slots the array has. The second keeps the
  // access below inside the array, whatever the caps say.
  if (!out || !validRenderTargetIndex(index, caps_) || index >= renderTargets_.size()) return D3DERR_INVALIDCALL;
  *out = renderTargets_[index];
  // An empty slot is an error here, and the caller's pointer has been set to null by then.
  // getTexture and the getters for buffers and shaders report success with null instead.
  if (!*out) return D3DERR_NOTFOUND;
  (*out)->addRef();
  return D3D_OK;
}

// Binds a surface made on this device with render target usage. Null empties a slot other than 0;
// slot 0 must stay filled, because it supplies the size for the viewport.
HResult RecordingDevice::setRenderTarget(uint32_t index, Surface9* surface) {
  if (auto r = enter(DeviceCall::SetRenderTarget)) return *r;
  if (!validRenderTargetIndex(index, caps_) || index >= renderTargets_.size()) return D3DERR_INVALIDCALL;
  if (index == 0 && !surface) return D3DERR_INVALIDCALL;
  auto* s = surface ? asOurs<Surface>(surface) : nullptr;
  if (surface && (!s || s->owner() != this || !(s->desc().usage & D3DUSAGE_RENDERTARGET))) {
    return D3DERR_INVALIDCALL;
  }
  bind<Surface9>(renderTargets_[index], surface);
  // A new main target resets the viewport to its full size, so a caller that wants a smaller one
  // has to set it afterwards. s can't be null here, since null for index 0 was turned away above.
  if (index == 0) viewport_ = fullViewport(s->desc().width, s->desc().height);
  return D3D_OK;
}

HResult RecordingDevice::getDepthStencilSurface(Surface9** out) {
  if (auto r = enter(DeviceCall::GetDepthStencilSurface)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = depthStencil_;
  if (!*out) return D3DERR_NOTFOUND;
  (*out)->addRef();
  return D3D_OK;
}

// Null is allowed and leaves the device without a depth surface, so clear then has no depth or
// stencil to write. The viewport is not affected.
HResult RecordingDevice::setDepthStencilSurface(Surface9* surface) {
  if (auto r = enter(DeviceCall::SetDepthStencilSurface)) return *r;
  auto* s = surface ? asOurs<Surface>(surface) : nullptr;
  if (surface && (!s || s->owner() != this || !(s->desc().usage & D3DUSAGE_DEPTHSTENCIL))) {
    return D3DERR_INVALIDCALL;
  }
  bind<Surface9>(depthStencil_, surface);
  return D3D_OK;
}

// Copies a rectangle and scales it by picking source texels. The filter goes into the argument
// check but doesn't change how texels are picked.
HResult RecordingDevice::stretchRect(Surface9* source, const Rect* sourceRect, Surface9* destination,
                                     const Rect* destinationRect, uint32_t filter) {
  if (auto r = enter(DeviceCall::StretchRect)) return *r;
  auto* src = asOurs<Surface>(source);
  auto* dst = asOurs<Surface>(destination);
  if (!src || !dst || src->owner() != this || dst->owner() != this) return D3DERR_INVALIDCALL;
  Rect sr, dr;
  if (const HResult r =
          checkStretchRect(src->desc(), sourceRect, dst->desc(), destinationRect, src == dst, filter, sr, dr);
      FAILED(r)) {
    return r;
  }
  // This backing copies texels as they are: one format, not in blocks.
  PixelLevel& sp = src->pixels();
  PixelLevel& dp = dst->pixels();
  if (sp.format != dp.format || isBlockCompressed(sp.format)) return D3DERR_INVALIDCALL;
  // Despite its name this is bytes per texel, not bits; colorFill and clear use the same name in
  // the same sense.
  const uint32_t bpp = formatBits(sp.format) / 8;
  const int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  const int32_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  for (int32_t y = 0; y < dh; ++y) {
    // Source position is scaled and rounded down. Shrinking 4 texels to 2 takes texels 0 and 2;
    // stretching 2 to 4 takes 0, 0, 1, 1. The product is formed in 64 bits so that large sizes
    // can't overflow it.
    const int32_t sy = sr.top + static_cast<int32_t>(static_cast<int64_t>(y) * sh / dh);
    for (int32_t x = 0; x < dw; ++x) {
      const int32_t sx = sr.left + static_cast<int32_t>(static_cast<int64_t>(x) * sw / dw);
      std::memcpy(&dp.bytes[static_cast<size_t>(dr.top + y) * dp.pitch + static_cast<size_t>(dr.left + x) * bpp],
                  &sp.bytes[static_cast<size_t>(sy) * sp.pitch + static_cast<size_t>(sx) * bpp], bpp);
    }
  }
  return D3D_OK;
}

HResult RecordingDevice::colorFill(Surface9* surface, const Rect* rect, Color color) {
  if (auto r = enter(DeviceCall::ColorFill)) return *r;
  auto* s = asOurs<Surface>(surface);
  if (!s || s->owner() != this) return D3DERR_INVALIDCALL;
  Rect area;
  if (const HResult r = checkColorFill(s->desc(), rect, area); FAILED(r)) return r;
  PixelLevel& p = s->pixels();
  const uint32_t bpp = formatBits(p.format) / 8;
  uint8_t probe[4];
  // Tries the format on a scratch texel first, so an unsupported format fails before the surface
  // is touched and also when the area is empty. Four bytes are enough for the widest format
  // writeColour writes.
  if (!writeColour(probe, p.format, color)) return D3DERR_INVALIDCALL;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) {
      writeColour(&p.bytes[static_cast<size_t>(y) * p.pitch + static_cast<size_t>(x) * bpp], p.format, color);
    }
  }
  return D3D_OK;
}

HResult RecordingDevice::getRenderTargetData(Surface9* renderTarget, Surface9* destination) {
  if (auto r = enter(DeviceCall::GetRenderTargetData)) return *r;
  auto* src = asOurs<Surface>(renderTarget);
  auto* dst = asOurs<Surface>(destination);
  if (!src || !dst || src->owner() != this || dst->owner() != this) return D3DERR_INVALIDCALL;
  if (const HResult r = checkRenderTargetData(src->desc(), dst->desc()); FAILED(r)) return r;
  // Takes over the whole byte array without looking at rows or pitch, so it relies on
  // checkRenderTargetData to let through only surfaces with the same layout.
  dst->pixels().bytes = src->pixels().bytes;
  return D3D_OK;
}

// ---------------------------------------------------------------- frame

HResult RecordingDevice::beginScene() {
  if (auto r = enter(DeviceCall::BeginScene)) return *r;
  // Scenes do not nest: a second begin without an end fails and leaves the first scene open.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HResult RecordingDevice::endScene() {
  if (auto r = enter(DeviceCall::EndScene)) return *r;
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

// Checks and logs the clear, then writes the values into the backing bytes of the bound surfaces,
// so that later copies and reads see them.
HResult RecordingDevice::clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z,
                               uint32_t stencil) {
  if (auto r = enter(DeviceCall::Clear)) return *r;
  auto* depth = depthStencil_ ? static_cast<Surface*>(depthStencil_) : nullptr;
  // Without a depth surface the check gets D3DFMT_UNKNOWN, from which it can tell that there is no
  // depth or stencil to clear.
  if (const HResult r = checkClear(count, rects, flags, z, depth ? depth->desc().format : D3DFMT_UNKNOWN); FAILED(r)) {
    return r;
  }
  clears_.push_back({count, flags, color, z, stencil});
  const std::vector<Rect> areas = clearAreas(viewport_, count, rects);
  // Walks the areas to clear and calls write with the address of each texel. Colour and depth pass
  // in different writers but share this loop.
  auto fill = [&](PixelLevel& p, auto write) {
    const uint32_t bpp = formatBits(p.format) / 8;
    for (const Rect& a : areas) {
      // Areas are cut to the surface, because a depth surface or a rectangle need not match its
      // size. A rectangle with left -5 starts at column 0.
      for (int32_t y = std::max(0, a.top); y < std::min<int32_t>(a.bottom, p.height); ++y) {
        for (int32_t x = std::max(0, a.left); x < std::min<int32_t>(a.right, p.width); ++x) {
          write(&p.bytes[static_cast<size_t>(y) * p.pitch + static_cast<size_t>(x) * bpp]);
        }
      }
    }
  };
  if ((flags & D3DCLEAR_TARGET) && renderTargets_[0]) {
    PixelLevel& p = static_cast<Surface*>(renderTargets_[0])->pixels();
    // The result of writeColour is ignored: for a format it can't write, the clear still succeeds
    // and is logged, but the bytes stay as they are.
    fill(p, [&](uint8_t* t) { writeColour(t, p.format, color); });
  }
  if (depth && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
    PixelLevel& p = depth->pixels();
    fill(p, [&](uint8_t* t) {
      if (p.format == D3DFMT_D24S8 || p.format == D3DFMT_D24X8) {
        uint32_t v;
        std::memcpy(&v, t, 4);
        // Depth fills the upper 24 bits and stencil the lower 8, and each part is kept when its
        // flag is absent. With z 0.5 and stencil 3, depth is cut to 0x7FFFFF and the value becomes
        // 0x7FFFFF03.
        if (flags & D3DCLEAR_ZBUFFER) v = (static_cast<uint32_t>(z * 16777215.0f) << 8) | (v & 0xFF);
        if (flags & D3DCLEAR_STENCIL) v = (v & ~0xFFu) | (stencil & 0xFF);
        std::memcpy(t, &v, 4);
      } else if (formatBits(p.format) == 16) {
        uint16_t v;
        std::memcpy(&v, t, 2);
        if (p.format == D3DFMT_D15S1) {
          // Here 15 bits of depth sit above 1 bit of stencil. A z of 0.5 becomes 16383, which
          // shifted left by one is 0x7FFE, and the old stencil bit is put back in.
          if (flags & D3DCLEAR_ZBUFFER) v = static_cast<uint16_t>((static_cast<uint32_t>(z * 32767.0f) << 1) | (v & 1));
          if (flags & D3DCLEAR_STENCIL) v = static_cast<uint16_t>((v & ~1u) | (stencil & 1));
        } else if (flags & D3DCLEAR_ZBUFFER) {
          // Other 16-bit formats are filled with depth alone, so 0.5 gives 32767. A depth format
          // that matches none of these branches keeps its bytes.
          v = static_cast<uint16_t>(z * 65535.0f);
        }
        std::memcpy(t, &v, 2);
      }
    });
  }
  return D3D_OK;
}

HResult RecordingDevice::setViewport(const Viewport9* viewport) {
  if (auto r = enter(DeviceCall::SetViewport)) return *r;
  // The viewport is checked against the main render target's size, so a larger target has to be
  // bound before a larger viewport can be set. With no target, a default description is passed.
  const SurfaceDesc target = renderTargets_[0] ? static_cast<Surface*>(renderTargets_[0])->desc() : SurfaceDesc{};
  if (const HResult r = checkViewport(viewport, target.width, target.height); FAILED(r)) return r;
  viewport_ = *viewport;
  return D3D_OK;
}

HResult RecordingDevice::getViewport(Viewport9* out) {
  if (auto r = enter(DeviceCall::GetViewport)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = viewport_;
  return D3D_OK;
}

// ---------------------------------------------------------------- states

HResult RecordingDevice::setRenderState(uint32_t state, uint32_t value) {
  if (auto r = enter(DeviceCall::SetRenderState)) return *r;
  if (!validRenderState(state)) return D3DERR_INVALIDCALL;
  // A valid call is logged even when the value equals the current one, so redundant state changes
  // show up in the log. An invalid state is counted by enter but not logged. The stage and sampler
  // setters follow the same pattern.
  stateCalls_.push_back({StateCall::Kind::Render, 0, state, value});
  renderStates_[state] = value;
  return D3D_OK;
}

HResult RecordingDevice::getRenderState(uint32_t state, uint32_t* value) {
  if (auto r = enter(DeviceCall::GetRenderState)) return *r;
  if (!validRenderState(state) || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HResult RecordingDevice::setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (auto r = enter(DeviceCall::SetTextureStageState)) return *r;
  if (!validTextureStageState(stage, type)) return D3DERR_INVALIDCALL;
  // The log entry carries the stage in the field that is 0 for render states, and the sampler
  // setter puts its sampler number there.
  stateCalls_.push_back({StateCall::Kind::TextureStage, stage, type, value});
  stageStates_[stage][type] = value;
  return D3D_OK;
}

HResult RecordingDevice::getTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
  if (auto r = enter(DeviceCall::GetTextureStageState)) return *r;
  if (!validTextureStageState(stage, type) || !value) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return D3D_OK;
}

HResult RecordingDevice::setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (auto r = enter(DeviceCall::SetSamplerState)) return *r;
  if (!validSamplerState(sampler, type)) return D3DERR_INVALIDCALL;
  stateCalls_.push_back({StateCall::Kind::Sampler, sampler, type, value});
  samplerStates_[sampler][type] = value;
  return D3D_OK;
}

HResult RecordingDevice::getSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) {
  if (auto r = enter(DeviceCall::GetSamplerState)) return *r;
  if (!validSamplerState(sampler, type) || !value) return D3DERR_INVALIDCALL;
  *value = samplerStates_[sampler][type];
  return D3D_OK;
}

HResult RecordingDevice::setTexture(uint32_t stage, BaseTexture9* texture) {
  if (auto r = enter(DeviceCall::SetTexture)) return *r;
  // The limit is the number of samplers, not of texture stages. Objects made on another device are
  // refused, and texture changes do not go into the state log.
  if (stage >= kMaxSamplers || (texture && !ownsObject(texture))) return D3DERR_INVALIDCALL;
  bind(textures_[stage], texture);
  return D3D_OK;
}

HResult RecordingDevice::getTexture(uint32_t stage, BaseTexture9** out) {
  if (auto r = enter(DeviceCall::GetTexture)) return *r;
  if (stage >= kMaxSamplers || !out) return D3DERR_INVALIDCALL;
  *out = textures_[stage];
  if (*out) (*out)->addRef();
  return D3D_OK;
}

// ---------------------------------------------------------------- geometry and shaders

HResult RecordingDevice::setVertexDeclaration(VertexDeclaration9* declaration) {
  if (auto r = enter(DeviceCall::SetVertexDeclaration)) return *r;
  if (declaration && !ownsObject(declaration)) return D3DERR_INVALIDCALL;
  bind(declaration_, declaration);
  // Declaration and vertex format exclude each other: setting one clears the other, and a null
  // declaration clears the format too. recordDraw depends on this when it decides how vertices are
  // described.
  fvf_ = 0;
  return D3D_OK;
}

HResult RecordingDevice::getVertexDeclaration(VertexDeclaration9** out) {
  if (auto r = enter(DeviceCall::GetVertexDeclaration)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = declaration_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

HResult RecordingDevice::setFVF(uint32_t fvf) {
  if (auto r = enter(DeviceCall::SetFVF)) return *r;
  bind<VertexDeclaration9>(declaration_, nullptr);
  fvf_ = fvf;
  return D3D_OK;
}

HResult RecordingDevice::getFVF(uint32_t* out) {
  if (auto r = enter(DeviceCall::GetFVF)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = fvf_;
  return D3D_OK;
}

HResult RecordingDevice::setStreamSource(uint32_t stream, VertexBuffer9* buffer, uint32_t offset, uint32_t stride) {
  if (auto r = enter(DeviceCall::SetStreamSource)) return *r;
  // The stream number is tested before it is used as an index. Offset and stride are stored even
  // when the buffer is null, so getStreamSource returns them later.
  if (!validStreamSource(stream, stride, caps_) || (buffer && !ownsObject(buffer))) {
    return D3DERR_INVALIDCALL;
  }
  bind(streams_[stream].buffer, buffer);
  streams_[stream].offset = offset;
  streams_[stream].stride = stride;
  return D3D_OK;
}

HResult RecordingDevice::getStreamSource(uint32_t stream, VertexBuffer9** out, uint32_t* offset, uint32_t* stride) {
  if (auto r = enter(DeviceCall::GetStreamSource)) return *r;
  // The three outputs are required together; if one is missing, none is written.
  if (stream >= kStreams || !out || !offset || !stride) return D3DERR_INVALIDCALL;
  *out = streams_[stream].buffer;
  if (*out) (*out)->addRef();
  *offset = streams_[stream].offset;
  *stride = streams_[stream].stride;
  return D3D_OK;
}

HResult RecordingDevice::setIndices(IndexBuffer9* buffer) {
  if (auto r = enter(DeviceCall::SetIndices)) return *r;
  if (buffer && !ownsObject(buffer)) return D3DERR_INVALIDCALL;
  bind(indices_, buffer);
  return D3D_OK;
}

HResult RecordingDevice::getIndices(IndexBuffer9** out) {
  if (auto r = enter(DeviceCall::GetIndices)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = indices_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

HResult RecordingDevice::setVertexShader(VertexShader9* shader) {
  if (auto r = enter(DeviceCall::SetVertexShader)) return *r;
  if (shader && !ownsObject(shader)) return D3DERR_INVALIDCALL;
  bind(vertexShader_, shader);
  return D3D_OK;
}

HResult RecordingDevice::getVertexShader(VertexShader9** out) {
  if (auto r = enter(DeviceCall::GetVertexShader)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = vertexShader_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

HResult RecordingDevice::setPixelShader(PixelShader9* shader) {
  if (auto r = enter(DeviceCall::SetPixelShader)) return *r;
  if (shader && !ownsObject(shader)) return D3DERR_INVALIDCALL;
  bind(pixelShader_, shader);
  return D3D_OK;
}

HResult RecordingDevice::getPixelShader(PixelShader9** out) {
  if (auto r = enter(DeviceCall::GetPixelShader)) return *r;
  if (!out) return D3DERR_INVALIDCALL;
  *out = pixelShader_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

HResult RecordingDevice::setVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) {
  if (auto r = enter(DeviceCall::SetVertexShaderConstantF)) return *r;
  // The sum is taken in 64 bits, since in 32 bits a start of 0xFFFFFFFF with a count of 2 would
  // wrap to 1 and pass. A count of 0 succeeds and changes nothing if the start is in range.
  if (!data || static_cast<uint64_t>(startRegister) + count > kConstantRegisters) return D3DERR_INVALIDCALL;
  // A register takes four values. With start 10 and count 2, values 0 to 3 go to register 10 and
  // values 4 to 7 to register 11.
  for (uint32_t i = 0; i < count; ++i) std::copy_n(data + 4 * i, 4, vsConstantsF_[startRegister + i].begin());
  return D3D_OK;
}

HResult RecordingDevice::setVertexShaderConstantI(uint32_t startRegister, const int32_t* data, uint32_t count) {
  if (auto r = enter(DeviceCall::SetVertexShaderConstantI)) return *r;
  if (!data || static_cast<uint64_t>(startRegister) + count > vsConstantsI_.size()) return D3DERR_INVALIDCALL;
  for (uint32_t i = 0; i < count; ++i) std::copy_n(data + 4 * i, 4, vsConstantsI_[startRegister + i].begin());
  return D3D_OK;
}

HResult RecordingDevice::setVertexShaderConstantB(uint32_t startRegister, const int32_t* data, uint32_t count) {
  if (auto r = enter(DeviceCall::SetVertexShaderConstantB)) return *r;
  if (!data || static_cast<uint64_t>(startRegister) + count > vsConstantsB_.size()) return D3DERR_INVALIDCALL;
  // Boolean constants take one value per register, so count is the number of values and is not
  // multiplied by four.
  std::copy_n(data, count, vsConstantsB_.begin() + startRegister);
  return D3D_OK;
}

HResult RecordingDevice::setPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) {
  if (auto r = enter(DeviceCall::SetPixelShaderConstantF)) return *r;
  if (!data || static_cast<uint64_t>(startRegister) + count > kConstantRegisters) return D3DERR_INVALIDCALL;
  for (uint32_t i = 0; i < count; ++i) std::copy_n(data + 4 * i, 4, psConstantsF_[startRegister + i].begin());
  return D3D_OK;
}

// ---------------------------------------------------------------- draws

HResult RecordingDevice::recordDraw(DeviceCall call, uint32_t primitiveType, uint32_t primitiveCount,
                                    uint32_t startVertex, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                    uint32_t numVertices, uint32_t startIndex, const void* upData, uint32_t upStride) {
  // Shared end of the three draw methods, which have already gone through enter; calling it again
  // here would count the draw twice. A record is stored only after the last check, so a refused
  // draw shows in the call counts but not among the draws.
  const uint32_t count = verticesForPrimitives(primitiveType, primitiveCount);
  if (count == 0 || !inScene_) return D3DERR_INVALIDCALL;
  // Our programs replace the fixed vertex stage: a draw needs a vertex
  // shader with its declaration, or vertices already in screen space.
  const bool shaded = vertexShader_ && declaration_;
  // setFVF removes the declaration and setVertexDeclaration zeroes fvf_, so at most one of the two
  // ways to draw is open at a time.
  if (!shaded && !(fvf_ & D3DFVF_XYZRHW)) return D3DERR_INVALIDCALL;

  // Captures the slots as they are now, with stream 0 and texture 0 standing for their groups. The
  // two byte and index lists start empty and are filled below.
  DrawRecord d{call,
               primitiveType,
               primitiveCount,
               startVertex,
               baseVertexIndex,
               minVertexIndex,
               numVertices,
               startIndex,
               declaration_,
               fvf_,
               streams_[0].buffer,
               streams_[0].stride,
               indices_,
               vertexShader_,
               pixelShader_,
               textures_[0],
               {},
               {}};
  if (call == DeviceCall::DrawPrimitiveUP) {
    if (!upData || upStride == 0) return D3DERR_INVALIDCALL;
    // The vertices come from the caller's memory, so the record names no buffer and takes the
    // stride from the call.
    d.stream0 = nullptr;
    d.stride = upStride;
    const auto* p = static_cast<const uint8_t*>(upData);
    // Copied now, because the caller may reuse its memory after the draw. Two triangles of a list
    // are 6 vertices, so a stride of 20 copies 120 bytes.
    d.vertexBytes.assign(p, p + static_cast<size_t>(count) * upStride);
  } else {
    // The downcast relies on setStreamSource, which lets in only buffers that ownsObject has
    // recognised.
    auto* vb = static_cast<VertexBuffer*>(streams_[0].buffer);
    if (!vb || streams_[0].stride == 0) return D3DERR_INVALIDCALL;
    const std::vector<uint8_t>& bytes = vb->bytes();
    const uint32_t stride = streams_[0].stride;
    uint64_t first = startVertex, vertices = count;
    if (call == DeviceCall::DrawIndexedPrimitive) {
      auto* ib = static_cast<IndexBuffer*>(indices_);
      // A negative base is refused, because it is turned into an unsigned starting vertex further
      // down.
      if (!ib || baseVertexIndex < 0) return D3DERR_INVALIDCALL;
      const uint32_t indexSize = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
      const std::vector<uint8_t>& ibytes = ib->bytes();
      // The whole index range is checked before the loop reads it. Six 16-bit indices from index 3
      // on need 18 bytes.
      if ((static_cast<uint64_t>(startIndex) + count) * indexSize > ibytes.size()) return D3DERR_INVALIDCALL;
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        // v starts at 0 because a 16-bit index fills just its two low bytes on this little-endian
        // platform.
        std::memcpy(&v, &ibytes[(static_cast<size_t>(startIndex) + i) * indexSize], indexSize);
        // An index must lie in the range the caller announced. With a minimum of 4 and 6 vertices,
        // 4 to 9 pass and 10 refuses the whole draw.
        if (v < minVertexIndex || v >= static_cast<uint64_t>(minVertexIndex) + numVertices) return D3DERR_INVALIDCALL;
        d.indexValues.push_back(v);
      }
      // The copy starts at the base vertex and not at the lowest index, so a recorded index points
      // straight into the copied vertices. With base 100, minimum 4, 6 vertices and stride 20, 10
      // vertices are copied and index 4 sits at byte 80.
      first = static_cast<uint64_t>(baseVertexIndex);
      vertices = static_cast<uint64_t>(minVertexIndex) + numVertices;
    }
    // Bytes are counted from the stream offset in 64 bits. With offset 40, first vertex 6, 3
    // vertices and stride 20, the range runs from 160 to 220 and must fit in the buffer.
    const uint64_t begin = streams_[0].offset + first * stride;
    const uint64_t end = begin + vertices * stride;
    if (end > bytes.size()) return D3DERR_INVALIDCALL;
    // The record gets its own copy, so later writes to the buffer do not change what this draw is
    // seen to have used.
    d.vertexBytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
  draws_.push_back(std::move(d));
  return D3D_OK;
}

HResult RecordingDevice::drawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) {
  if (auto r = enter(DeviceCall::DrawPrimitive)) return *r;
  // The zeros fill the base, index range and start index, and the null and last zero the memory
  // source; recordDraw doesn't evaluate them for this kind of draw.
  return recordDraw(DeviceCall::DrawPrimitive, primitiveType, primitiveCount, startVertex, 0, 0, 0, 0, nullptr, 0);
}

HResult RecordingDevice::drawIndexedPrimitive(uint32_t primitiveType, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                              uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) {
  if (auto r = enter(DeviceCall::DrawIndexedPrimitive)) return *r;
  // The start vertex is passed as 0, since recordDraw takes the first vertex of an indexed draw
  // from the base.
  return recordDraw(DeviceCall::DrawIndexedPrimitive, primitiveType, primitiveCount, 0, baseVertexIndex, minVertexIndex,
                    numVertices, startIndex, nullptr, 0);
}

HResult RecordingDevice::drawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertexData,
                                         uint32_t stride) {
  if (auto r = enter(DeviceCall::DrawPrimitiveUP)) return *r;
  // Drawing from memory unbinds stream 0, as Direct3D does.
  bind<VertexBuffer9>(streams_[0].buffer, nullptr);
  // This happens before recordDraw checks anything, so even a refused draw leaves stream 0 empty.
  // A later draw from a buffer has to call setStreamSource again.
  streams_[0].offset = streams_[0].stride = 0;
  return recordDraw(DeviceCall::DrawPrimitiveUP, primitiveType, primitiveCount, 0, 0, 0, 0, 0, vertexData, stride);
}

}  // namespace platform::d3d9
