// The device of the OpenGL backing.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/d3d9/call_rules.h"
#include "platform/d3d9/gl_backing.h"
#include "platform/d3d9/slot_binding.h"
#include "platform/system/environment_hooks.h"

namespace platform::d3d9::gl {

namespace {

// The run's frame numbers: every present of every device counts.
uint32_t gPresentCount = 0;

}  // namespace

// Read when a device is made, so that a run (or a test) sets them before.
FrameHooks readFrameHooks() {
  // Collects the run's debugging requests once for a device: frames to save as pictures and a
  // frame after which to act out a lost device. The caller gets a plain copy, so a hook changed
  // later has no effect on devices already made.
  FrameHooks h;
  h.captures = captureRequests();
  const std::string loss = environmentHook(EnvironmentHook::DeviceLoss);
  if (!loss.empty()) {
    const char* l = loss.c_str();
    char* end = nullptr;
    const unsigned long frame = std::strtoul(l, &end, 10);
    // The whole text must be a decimal number. "120" gives frame 120, while "120x" stops at the x
    // and is ignored, and text without digits leaves end at l and is ignored too. In those cases
    // lossFrame keeps its default.
    if (end != l && *end == 0) h.lossFrame = static_cast<uint32_t>(frame);
  }
  return h;
}

uint32_t presentCount() { return gPresentCount; }

namespace {

// Splits a packed colour with alpha in the top byte into the red, green, blue, alpha order OpenGL
// takes. 0x80FF0000 becomes 1.0, 0.0, 0.0 and about 0.502, since 0x80 is 128 and 128 / 255 is
// 0.502.
void colourOf(Color c, GLfloat out[4]) {
  out[0] = static_cast<GLfloat>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<GLfloat>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<GLfloat>(c & 0xFF) / 255.0f;
  out[3] = static_cast<GLfloat>((c >> 24) & 0xFF) / 255.0f;
}

}  // namespace

// Does the part of the setup that cannot fail; the context and the buffers come in initialise(),
// which can report an error. The window is borrowed and is not destroyed here.
GlDevice::GlDevice(GlDirect3D* direct3D, uint32_t adapter, SDL_Window* window, uint32_t behaviorFlags,
                   const PresentParameters& parameters)
    : direct3D_(direct3D), adapter_(adapter), window_(window), behaviorFlags_(behaviorFlags), parameters_(parameters) {
  // Held until the end of the destructor, so the parent object outlives the device that points to
  // it.
  direct3D_->addRef();
  caps_ = adapterCaps(adapter);
  for (uint32_t i = 0; i < 256; ++i) {
    // The identity ramp: multiplying by 257 spreads 0 to 255 evenly over the full 16 bits. 0 stays
    // 0, 128 becomes 32896 and 255 becomes 65535.
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<uint16_t>(i * 257);
  }
}

// Takes things down in reverse: bindings first, then the objects inside the context, then the
// context, and the parent last. It also serves a device whose initialise() failed early, when
// there is no context to clean up.
GlDevice::~GlDevice() {
  // Letting go of a bound object can bring removeChild() back into this device. The flag keeps
  // that call from deleting the device a second time.
  releasing_ = true;
  unbindAll();
  if (context_) {
    // Names are deleted in whichever context is current, so ours must be current before the calls
    // below. Names that are still 0 are ignored by glDeleteFramebuffers.
    makeCurrent();
    destroyDrawPath();
    destroyBackBuffer();
    const GLuint fbos[] = {targetFbo_, readFbo_, resolveFbo_, copyFbo_};
    glDeleteFramebuffers(4, fbos);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  direct3D_->release();
}

// The second half of construction. The order matters: attributes are read by SDL when the context
// is created, every gl call needs that context current, and makeBackBuffer() uses the framebuffers
// generated just before it. After a failure the device is only good for destruction.
HResult GlDevice::initialise() {
  hooks_ = readFrameHooks();
  stats_.open(environmentHook(EnvironmentHook::FrameStats));
  setContextAttributes();
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return D3DERR_NOTAVAILABLE;
  makeCurrent();
  // Direct3D's depth runs from 0 to 1 in clip space, and its targets keep
  // their top row first: with the upper-left origin, window row 0 is the
  // top of the picture in every target, so what is drawn into a texture
  // samples the right way up and rectangles need no turning over.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glGenFramebuffers(1, &targetFbo_);
  glGenFramebuffers(1, &readFbo_);
  glGenFramebuffers(1, &resolveFbo_);
  glGenFramebuffers(1, &copyFbo_);
  if (const HResult r = makeBackBuffer(); FAILED(r)) return r;
  // Comes after the context is current, because the swap interval it sets belongs to the current
  // context.
  applyWindowMode();
  setDefaultStates();
  return D3D_OK;
}

// Called ahead of OpenGL work because another device may have made its own context current in
// between. The test skips the switch when there is nothing to change, and without a context the
// call does nothing.
void GlDevice::makeCurrent() {
  if (context_ && SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

// The count handed back takes in the children, the objects that keep this device alive, and not
// just the references callers hold.
uint32_t GlDevice::addRef() { return ++refs_ + children_; }

// Drops a caller's reference. At zero the device lets go of its own bindings, since bound objects
// may be children that would otherwise hold it for good. If children are still left, the device
// stays until the last of them calls removeChild().
uint32_t GlDevice::release() {
  // A release beyond the last reference must not take the unsigned count below 0, where it would
  // wrap to a huge number.
  if (refs_ == 0) return children_;
  if (--refs_ > 0) return refs_ + children_;
  // While the bindings are dropped, children_ may reach 0 with refs_ at 0, which is the case in
  // which removeChild() deletes the device. The flag holds that off so that the loop in
  // unbindAll() does not run on a dead object.
  releasing_ = true;
  unbindAll();
  releasing_ = false;
  // Copied out first because no member may be read once the device has been deleted.
  const uint32_t left = children_;
  if (left == 0) delete this;
  return left;
}

// Called when a child object goes away. It is the other end of release(): when the callers'
// references went first, the last child to go deletes the device, so the caller must not touch the
// device afterwards.
void GlDevice::removeChild() {
  --children_;
  forgetDrawBindings();  // a name or a layout may come again for another object
  if (refs_ == 0 && children_ == 0 && !releasing_) delete this;
}

// ---------------------------------------------------------------- back buffer

HResult GlDevice::makeBackBuffer() {
  const PresentParameters& p = parameters_;
  SurfaceDesc colour{p.backBufferFormat, D3DRTYPE_SURFACE,     D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                     p.multiSampleType,  p.multiSampleQuality, p.backBufferWidth,     p.backBufferHeight};
  backBuffer_ = new GlSurface(this, colour, true);
  if (!backBuffer_->createStorage()) return D3DERR_OUTOFVIDEOMEMORY;
  if (p.enableAutoDepthStencil) {
    // The depth buffer copies the size and the sample settings of the colour buffer, because a
    // framebuffer whose attachments differ in sample count is not complete. Just the format and
    // the usage change.
    SurfaceDesc depth = colour;
    depth.format = p.autoDepthStencilFormat;
    depth.usage = D3DUSAGE_DEPTHSTENCIL;
    autoDepth_ = new GlSurface(this, depth, true);
    if (!autoDepth_->createStorage()) return D3DERR_OUTOFVIDEOMEMORY;
  }
  // With more than one sample, a single-sample buffer of the same size and format is needed as a
  // halfway stop: present() and readPixels() resolve into it. With one sample, resolveBuffer_
  // stays 0, and that is how they tell the two cases apart.
  if (samplesFor(p.multiSampleType, p.multiSampleQuality) > 1) {
    glGenRenderbuffers(1, &resolveBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, glFormatOf(p.backBufferFormat)->internalFormat,
                          static_cast<GLsizei>(p.backBufferWidth), static_cast<GLsizei>(p.backBufferHeight));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveBuffer_);
  }
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepth_;
  // Also moves the draw binding off resolveFbo_, and shows at once whether the driver takes this
  // pair of colour and depth formats.
  if (!bindTargets()) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

// Clears the target slots first where they still point at the implicit surfaces, so that no slot
// is left with a pointer to a surface that is gone. Safe to call twice, as each pointer and the
// resolve name are reset.
void GlDevice::destroyBackBuffer() {
  if (renderTarget_ == backBuffer_) renderTarget_ = nullptr;
  if (depthStencil_ == autoDepth_) depthStencil_ = nullptr;
  if (backBuffer_) backBuffer_->destroyImplicit();
  if (autoDepth_) autoDepth_->destroyImplicit();
  backBuffer_ = autoDepth_ = nullptr;
  if (resolveBuffer_) glDeleteRenderbuffers(1, &resolveBuffer_);
  resolveBuffer_ = 0;
}

// Full screen is SDL's desktop full screen: the back buffer is stretched
// onto the desktop, which keeps its own mode.
void GlDevice::applyWindowMode() {
  // The window is asked for its real state, so the mode is switched only when it differs from what
  // the parameters want.
  const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!parameters_.windowed && !fullScreen) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else if (parameters_.windowed && fullScreen) {
    SDL_SetWindowFullscreen(window_, 0);
  }
  const uint32_t interval = parameters_.presentationInterval;
  // Immediate presentation gives 0, no waiting; the two-interval setting gives 2; everything else,
  // the default included, waits for one refresh.
  SDL_GL_SetSwapInterval(interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : interval == D3DPRESENT_INTERVAL_TWO ? 2 : 1);
}

// Puts the device in the state Direct3D promises after creation and after a reset. All bindings
// are dropped first, and then the implicit surfaces go back in as targets.
void GlDevice::setDefaultStates() {
  unbindAll();
  defaultRenderStates(renderStates_, parameters_.enableAutoDepthStencil != 0);
  defaultStageStates(stageStates_);
  defaultSamplerStates(samplerStates_);
  fvf_ = 0;
  for (auto& c : vsConstantsF_) c.fill(0.0f);
  for (auto& c : psConstantsF_) c.fill(0.0f);
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepth_;
  viewport_ = fullViewport(parameters_.backBufferWidth, parameters_.backBufferHeight);
  inScene_ = false;
  // Everything is marked as changed, since what the draw path last sent to OpenGL no longer says
  // anything about the values set above.
  programDirty_ = renderStatesDirty_ = targetsDirty_ = true;
  samplerDirty_ = {true, true};
}

// ---------------------------------------------------------------- binding

template <class T>
void GlDevice::bind(T*& slot, T* object) {
  bindHeldObject<GlSurface>(slot, object);
}

// Empties every binding slot, the targets included. The implicit surfaces themselves are left
// standing; destroyBackBuffer() ends them. A caller that goes on drawing must set targets again,
// as setDefaultStates() does.
void GlDevice::unbindAll() {
  for (auto& t : textures_) bind<BaseTexture9>(t, nullptr);
  for (auto& s : streams_) {
    bind<VertexBuffer9>(s.buffer, nullptr);
    s.offset = s.stride = 0;
  }
  bind<IndexBuffer9>(indices_, nullptr);
  bind<VertexDeclaration9>(declaration_, nullptr);
  bind<VertexShader9>(vertexShader_, nullptr);
  bind<PixelShader9>(pixelShader_, nullptr);
  bind<Surface9>(renderTarget_, nullptr);
  bind<Surface9>(depthStencil_, nullptr);
}

// Tells whether an object came from this device. The interfaces do not tell their owner, so each
// concrete class is tried in turn. Null matches none of them and gives false, which is why the
// setters test for null before asking.
bool GlDevice::ownsObject(Unknown* object) const {
  if (auto* s = dynamic_cast<GlSurface*>(object)) return s->owner() == this;
  if (auto* t = dynamic_cast<GlTexture*>(object)) return t->owner() == this;
  if (auto* v = dynamic_cast<GlVertexBuffer*>(object)) return v->owner() == this;
  if (auto* b = dynamic_cast<GlIndexBuffer*>(object)) return b->owner() == this;
  if (auto* d = dynamic_cast<GlDeclaration*>(object)) return d->owner() == this;
  if (auto* vs = dynamic_cast<GlShader<VertexShader9>*>(object)) return vs->owner() == this;
  if (auto* ps = dynamic_cast<GlShader<PixelShader9>*>(object)) return ps->owner() == this;
  return false;
}

// The checked way from an interface to our surface: null, a foreign class and a surface of another
// device all give null, so callers need one test for the three.
GlSurface* GlDevice::ourSurface(Surface9* surface) const {
  auto* s = dynamic_cast<GlSurface*>(surface);
  return s && s->owner() == this ? s : nullptr;
}

// Attaches the current colour and depth surfaces to targetFbo_ and leaves it bound for drawing.
// The result says whether OpenGL can draw into that combination.
bool GlDevice::bindTargets() {
  makeCurrent();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo_);
  GlSurface* colour = ourSurface(renderTarget_);
  GlSurface* depth = ourSurface(depthStencil_);
  if (colour) {
    colour->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  } else {
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  }
  // Clears both the depth and the stencil point first. A depth format without stencil fills only
  // the depth point, and a stencil left from the previous surface would otherwise stay attached
  // beside it.
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (depth) {
    depth->attach(GL_DRAW_FRAMEBUFFER,
                  glFormatOf(depth->desc().format)->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
  }
  // With no colour surface there is nothing to write to, so colour output is switched off rather
  // than aimed at an empty attachment.
  glDrawBuffer(colour ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Puts one surface alone on a helper framebuffer, for reading or drawing. The surface's format
// picks the attachment point. It leaves the binding changed, so a user has to end with
// restoreFixedState() before normal drawing goes on.
bool GlDevice::bindSurface(GLenum target, GlSurface* surface, GLuint fbo) {
  glBindFramebuffer(target, fbo);
  const bool depth = isDepthFormat(surface->desc().format);
  // The helper framebuffers are used again and again. Whatever the last operation attached is
  // taken off, as a leftover of another kind or sample count could make the framebuffer
  // incomplete.
  glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  surface->attach(
      target, depth ? (glFormatOf(surface->desc().format)->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT)
                    : GL_COLOR_ATTACHMENT0);
  // The read and the draw buffer are separate settings, each belonging to the framebuffer bound on
  // its own side, so only the side in use is set. A depth surface has no colour to select.
  if (target == GL_READ_FRAMEBUFFER) {
    glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  } else {
    glDrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  }
  return glCheckFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
}

// Our own operations (clears, copies, present) leave the fixed state as the
// draw path expects it: the current targets bound, no scissor, every mask open.
void GlDevice::restoreFixedState() {
  renderStatesDirty_ = true;  // the masks below are the draw path's too
  // The calls below go past the draw path's record of what OpenGL holds. Marking the record
  // unknown stops it from skipping a state because it seems to be set already.
  appliedStates_.known = false;
  forgetDrawBindings();
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo_);
}

// Copies a colour surface into out, with rows pitch bytes apart. Compressed and depth formats are
// refused. Used by getRenderTargetData(), which passes the destination's own bytes and pitch.
bool GlDevice::readPixels(GlSurface* surface, std::vector<uint8_t>& out, uint32_t pitch) {
  const GlFormat* f = glFormatOf(surface->desc().format);
  if (!f || f->compressed || f->depth) return false;
  const uint32_t w = surface->desc().width, h = surface->desc().height;
  const uint32_t texel = formatPitch(surface->desc().format, 1);
  // OpenGL takes the row length in texels, so the pitch must be a whole number of them and hold a
  // full row. With 4-byte texels and a width of 60, a pitch of 256 gives rows of 64 texels and
  // passes; a pitch of 200 holds 50 and is refused.
  if (texel == 0 || pitch % texel != 0 || pitch / texel < w) return false;
  makeCurrent();
  GLuint source = readFbo_;
  if (surface->desc().multiSampleType != D3DMULTISAMPLE_NONE) {
    // Resolved first: a multisampled target cannot be read directly.
    if (surface != backBuffer_ || !resolveBuffer_) return false;
    if (!bindSurface(GL_READ_FRAMEBUFFER, surface, readFbo_)) return false;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, static_cast<GLint>(w), static_cast<GLint>(h), 0, 0, static_cast<GLint>(w),
                      static_cast<GLint>(h), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolveFbo_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  } else if (!bindSurface(GL_READ_FRAMEBUFFER, surface, readFbo_)) {
    return false;
  }
  (void)source;
  // Rows come top first, as targets hold them, each at the caller's pitch.
  out.resize(static_cast<size_t>(pitch) * h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / texel));
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), f->format, f->type, out.data());
  // Pack settings stay in the context until changed, so the row length goes back to 0 for the next
  // reader.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  restoreFixedState();
  return glGetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------- lifetime

HResult GlDevice::testCooperativeLevel() {
  if (lossPending_) {
    lossPending_ = false;
    status_ = Status::NotReset;
    return D3DERR_DEVICELOST;
  }
  return status_ == Status::NotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// A reset that fails leaves the device lost, unless it was waiting for a
// reset already; nothing keeps it lost, so the next cooperative-level test
// (or present, or reset) reports the loss and the device then waits for a reset.
HResult GlDevice::failReset(HResult result) {
  // If the state is already NotReset, no new loss is raised: the caller goes on seeing that a
  // reset is wanted, without going through the lost step again.
  if (status_ == Status::Operational) lossPending_ = true;
  return result;
}

// Rebuilds the back buffer with new parameters. All refusals come before anything is destroyed, so
// a rejected call leaves the old surfaces in place. Once they are destroyed, a failure leaves the
// device waiting for another reset.
HResult GlDevice::reset(PresentParameters* parameters) {
  if (!parameters) return failReset(D3DERR_INVALIDCALL);
  if (lossPending_) {
    lossPending_ = false;
    status_ = Status::NotReset;
    return D3DERR_DEVICELOST;
  }
  // Everything on the graphics processor must have been let go, the
  // device's own surfaces included.
  if (defaultPoolObjects_ != 0 || (backBuffer_ && backBuffer_->externallyHeld()) ||
      (autoDepth_ && autoDepth_->externallyHeld())) {
    return failReset(D3DERR_INVALIDCALL);
  }
  // Worked on as a copy, so the caller's structure gets the completed values only if the reset
  // succeeds.
  PresentParameters p = *parameters;
  if (const HResult r = direct3D_->completePresentParameters(adapter_, window_, p); FAILED(r)) return failReset(r);
  makeCurrent();
  // The bindings go before the surfaces do, since a target slot may hold a surface that is about
  // to be destroyed.
  unbindAll();
  destroyBackBuffer();
  parameters_ = p;
  if (const HResult r = makeBackBuffer(); FAILED(r)) {
    // The device is unusable until a reset succeeds.
    status_ = Status::NotReset;
    return r;
  }
  *parameters = p;
  applyWindowMode();
  setDefaultStates();
  restoreFixedState();
  // Set last, after the new buffers and states are in place; from here present() accepts frames
  // again.
  status_ = Status::Operational;
  return D3D_OK;
}

// Shows the back buffer: resolve if multisampled, count the frame, save any captures, copy to the
// window, swap. The rectangles, the window override and the dirty region are ignored, so the whole
// picture goes to the device's own window.
HResult GlDevice::present(const Rect*, const Rect*, WindowHandle, const void*) {
  if (lossPending_) {
    lossPending_ = false;
    status_ = Status::NotReset;
    return D3DERR_DEVICELOST;
  }
  if (status_ != Status::Operational) return D3DERR_DEVICELOST;
  // A frame cannot be shown between beginScene() and endScene().
  if (inScene_) return D3DERR_INVALIDCALL;
  makeCurrent();
  const auto w = static_cast<GLint>(parameters_.backBufferWidth), h = static_cast<GLint>(parameters_.backBufferHeight);
  bindSurface(GL_READ_FRAMEBUFFER, backBuffer_, readFbo_);
  // Multisampled pixels cannot be stretched or read directly, so they are first resolved at equal
  // size. Reading then moves to the resolved copy, and both the captures and the copy to the
  // window use it. The scissor is switched off because it would cut the blit.
  if (resolveBuffer_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  // Counted up before use, so the first present of the run is frame 1. Captures, statistics and
  // the loss hook all go by this number.
  const uint32_t frame = ++gPresentCount;
  stats_.endFrame(frame, static_cast<uint64_t>(w) * static_cast<uint64_t>(h));
  for (const CaptureRequest& request : hooks_.captures) {
    // Taken before the copy to the window, while the back buffer or its resolved copy is still the
    // read framebuffer. The picture therefore has the back buffer's size, whatever the size of the
    // window.
    if (request.frame == frame) capture(request.path.c_str());
  }

  int dw = 0, dh = 0;
  // Asked for in pixels on every frame, because the window can change size and may have more
  // pixels than its nominal size.
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The window's rows run bottom first: the picture is turned over onto it.
  glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  // The offscreen driver never waits for the frame: without a bound a second
  // of frames queues far more work than a second. Waiting for the previous
  // frame lets this one overlap the next frame's recording.
  if (offscreenDriver()) waitForPreviousFrame();
  restoreFixedState();
  // The frame itself is still shown and reported as good. The loss comes out at the next present,
  // reset or cooperative-level test.
  if (frame == hooks_.lossFrame) lossPending_ = true;
  return D3D_OK;
}

// Writes the framebuffer currently bound for reading to a PNG, so it relies on present() having
// set that up. No turning over is needed, as targets keep their top row first and PNG does too. A
// failed write is reported and the run goes on.
void GlDevice::capture(const char* path) {
  const uint32_t w = parameters_.backBufferWidth, h = parameters_.backBufferHeight;
  std::vector<uint8_t> image(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, image.data());
  const size_t stride = static_cast<size_t>(w) * 4;
  for (size_t i = 3; i < image.size(); i += 4) image[i] = 0xFF;  // the screen has no alpha
  if (!stbi_write_png(path, static_cast<int>(w), static_cast<int>(h), 4, image.data(), static_cast<int>(stride))) {
    std::fprintf(stderr, "capture: cannot write %s\n", path);
  }
}

// The caller gets a reference of its own and must release it.
HResult GlDevice::getDirect3D(Direct3D9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  direct3D_->addRef();
  *out = direct3D_;
  return D3D_OK;
}

HResult GlDevice::getDeviceCaps(Caps* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = caps_;
  return D3D_OK;
}

HResult GlDevice::getPresentParameters(PresentParameters* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = parameters_;
  return D3D_OK;
}

HResult GlDevice::getDisplayMode(uint32_t swapChain, DisplayMode* out) {
  if (!out || swapChain != 0) return D3DERR_INVALIDCALL;
  // A windowed device shares the desktop's mode, so the back buffer's size says nothing about the
  // display.
  if (parameters_.windowed) {
    *out = desktopMode(adapter_);
  } else {
    // The listed mode the device took: a refresh rate of 0 asked for the adapter's choice.
    const std::vector<DisplayMode> modes = adapterModes(adapter_, parameters_.backBufferFormat);
    const DisplayMode* mode = fullScreenMode(parameters_, modes);
    *out = mode ? *mode
                : DisplayMode{parameters_.backBufferWidth, parameters_.backBufferHeight,
                              parameters_.fullScreenRefreshRateInHz, parameters_.backBufferFormat};
  }
  return D3D_OK;
}

// A fixed answer that does not follow what has been allocated: 256 shifted left by 20 is 268435456
// bytes, or 256 MiB.
uint32_t GlDevice::getAvailableTextureMem() { return 256u << 20; }

void GlDevice::setCursorPosition(int32_t x, int32_t y, uint32_t) {
  cursorX_ = x;
  cursorY_ = y;
}

// Gives back the previous setting, as Direct3D does, so that a caller can restore it later.
bool GlDevice::showCursor(bool show) {
  const bool was = cursorShown_;
  cursorShown_ = show;
  return was;
}

// The ramp is kept and read back as set; only a full-screen device hands it
// to the display, as Direct3D does.
void GlDevice::setGammaRamp(uint32_t swapChain, uint32_t, const GammaRamp* ramp) {
  if (swapChain != 0 || !ramp) return;
  gamma_ = *ramp;
  if (!parameters_.windowed) SDL_SetWindowGammaRamp(window_, gamma_.red, gamma_.green, gamma_.blue);
}

void GlDevice::getGammaRamp(uint32_t swapChain, GammaRamp* out) {
  if (swapChain == 0 && out) *out = gamma_;
}

// ---------------------------------------------------------------- resources

HResult GlDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                uint32_t pool, Texture9** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkTextureArguments(width, height, usage, pool, caps_); FAILED(r)) return r;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;  // depth textures are not offered
  // Three rules for the format. Render targets need one that can be drawn to; scratch textures
  // need just a known size and an entry in our format table; all others need a format that can be
  // sampled.
  const bool ok = (usage & D3DUSAGE_RENDERTARGET) ? renderTargetFormatSupported(format)
                  : pool == D3DPOOL_SCRATCH       ? formatBits(format) != 0 && glFormatOf(format)
                                                  : textureFormatSupported(format);
  if (!ok) return D3DERR_INVALIDCALL;
  auto* t = new GlTexture(this, width, height, levels, usage, format, pool);
  if (!t->createStorage()) {
    // The new object is given up through its reference count, as a caller would do it, and out
    // stays null.
    t->release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = t;
  return D3D_OK;
}

HResult GlDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, VertexBuffer9** out,
                                     void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkVertexBufferArguments(length, usage, pool); FAILED(r)) return r;
  auto* b = new GlVertexBuffer(this, length, usage, fvf, pool);
  if (!b->createStorage()) {
    b->release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = b;
  return D3D_OK;
}

HResult GlDevice::createIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, IndexBuffer9** out,
                                    void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkIndexBufferArguments(length, usage, format, pool); FAILED(r)) return r;
  auto* b = new GlIndexBuffer(this, length, usage, format, pool);
  if (!b->createStorage()) {
    b->release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = b;
  return D3D_OK;
}

HResult GlDevice::createDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                            uint32_t multiSampleQuality, bool, Surface9** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkDepthStencilArguments(width, height, format, multiSample, multiSampleQuality,
                                                   qualityLevels(multiSample), caps_);
      FAILED(r)) {
    return r;
  }
  // The shared rules look at the arguments alone; whether this backing can provide the format is
  // asked separately.
  if (!depthFormatSupported(format)) return D3DERR_INVALIDCALL;
  auto* s = new GlSurface(this,
                          {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample,
                           multiSampleQuality, width, height},
                          false);
  if (!s->createStorage()) {
    s->release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = s;
  return D3D_OK;
}

HResult GlDevice::createOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                              Surface9** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const HResult r = checkOffscreenPlainArguments(width, height, format, pool); FAILED(r)) return r;
  const GlFormat* f = glFormatOf(format);
  if (!f) return D3DERR_INVALIDCALL;
  // A default-pool plain surface is a colour buffer on the graphics processor.
  if (pool == D3DPOOL_DEFAULT && !f->renderable) return D3DERR_INVALIDCALL;
  // Usage is 0, so a plain surface is later refused by setRenderTarget(), which wants the render
  // target usage, even when it lives on the graphics processor.
  auto* s = new GlSurface(this, {format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height}, false);
  if (!s->createStorage()) {
    s->release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = s;
  return D3D_OK;
}

HResult GlDevice::createVertexDeclaration(const VertexElement* elements, VertexDeclaration9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  std::vector<VertexElement> list;
  // readDeclaration() turns the caller's elements into a list of our own, which the new object
  // then takes over.
  if (const HResult r = readDeclaration(elements, list); FAILED(r)) return r;
  *out = new GlDeclaration(this, std::move(list));
  return D3D_OK;
}

HResult GlDevice::createVertexShader(const void* code, uint32_t size, VertexShader9** out) {
  if (!out || !code || size == 0) return D3DERR_INVALIDCALL;
  *out = nullptr;
  auto* shader = new GlShader<VertexShader9>(this, code, size);
  // Compiled at creation, so a shader that does not translate is refused here and not at the first
  // draw.
  if (!compileVertexProgram(shader)) {
    shader->release();
    return D3DERR_INVALIDCALL;
  }
  *out = shader;
  return D3D_OK;
}

// Unlike createVertexShader(), this makes no compile call of its own; once the arguments pass, it
// reports success.
HResult GlDevice::createPixelShader(const void* code, uint32_t size, PixelShader9** out) {
  if (!out || !code || size == 0) return D3DERR_INVALIDCALL;
  *out = new GlShader<PixelShader9>(this, code, size);
  return D3D_OK;
}

HResult GlDevice::createQuery(uint32_t type, Query9** out) {
  if (type != D3DQUERYTYPE_EVENT && type != D3DQUERYTYPE_OCCLUSION) return D3DERR_NOTAVAILABLE;
  // A null out is allowed: the caller then only learns whether the query type is supported, and
  // nothing is created.
  if (out) *out = new GlQuery(this, type);
  return D3D_OK;
}

// ---------------------------------------------------------------- surfaces and targets

HResult GlDevice::getBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface9** out) {
  if (!out || swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !backBuffer_) {
    return D3DERR_INVALIDCALL;
  }
  backBuffer_->addRef();
  *out = backBuffer_;
  return D3D_OK;
}

// There is a single target, so index 0 is the one accepted. The surface comes with a reference for
// the caller to release.
HResult GlDevice::getRenderTarget(uint32_t index, Surface9** out) {
  if (!out || !validRenderTargetIndex(index, caps_) || index != 0) return D3DERR_INVALIDCALL;
  *out = renderTarget_;
  if (!*out) return D3DERR_NOTFOUND;
  (*out)->addRef();
  return D3D_OK;
}

// The target must be our own surface, on the graphics processor and made as a render target. Null
// is refused, so unlike the depth buffer the colour target cannot be taken away by a caller.
HResult GlDevice::setRenderTarget(uint32_t index, Surface9* surface) {
  if (!validRenderTargetIndex(index, caps_) || index != 0 || !surface) return D3DERR_INVALIDCALL;
  GlSurface* s = ourSurface(surface);
  if (!s || !s->onGpu() || !(s->desc().usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  bind<Surface9>(renderTarget_, surface);
  // Direct3D sets the viewport to the whole of a new target, so one set earlier is lost and must
  // be set again after this call.
  viewport_ = fullViewport(s->desc().width, s->desc().height);
  targetsDirty_ = true;
  return D3D_OK;
}

HResult GlDevice::getDepthStencilSurface(Surface9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = depthStencil_;
  if (!*out) return D3DERR_NOTFOUND;
  (*out)->addRef();
  return D3D_OK;
}

// Null is valid here and means drawing without a depth buffer. A surface that is not null must be
// ours and made for depth.
HResult GlDevice::setDepthStencilSurface(Surface9* surface) {
  GlSurface* s = surface ? ourSurface(surface) : nullptr;
  if (surface && (!s || !(s->desc().usage & D3DUSAGE_DEPTHSTENCIL))) return D3DERR_INVALIDCALL;
  bind<Surface9>(depthStencil_, surface);
  targetsDirty_ = true;
  return D3D_OK;
}

// Copies between two surfaces through two helper framebuffers, one on the read side and one on the
// draw side. The rules fill sr and dr, which are the rectangles used from there on.
HResult GlDevice::stretchRect(Surface9* source, const Rect* sourceRect, Surface9* destination,
                              const Rect* destinationRect, uint32_t filter) {
  GlSurface* src = ourSurface(source);
  GlSurface* dst = ourSurface(destination);
  if (!src || !dst) return D3DERR_INVALIDCALL;
  Rect sr, dr;
  if (const HResult r =
          checkStretchRect(src->desc(), sourceRect, dst->desc(), destinationRect, src == dst, filter, sr, dr);
      FAILED(r)) {
    return r;
  }
  if (!src->onGpu() || !dst->onGpu()) return D3DERR_INVALIDCALL;
  const bool depth = isDepthFormat(src->desc().format);
  makeCurrent();
  if (!bindSurface(GL_READ_FRAMEBUFFER, src, readFbo_) || !bindSurface(GL_DRAW_FRAMEBUFFER, dst, copyFbo_)) {
    restoreFixedState();
    return D3DERR_INVALIDCALL;
  }
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Depth and stencil can be copied only with the nearest filter, which OpenGL demands, so the
  // caller's filter counts for colour alone. Without a filter or with the point filter, colour
  // uses nearest as well.
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                    depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                    !depth && filter != D3DTEXF_POINT && filter != D3DTEXF_NONE ? GL_LINEAR : GL_NEAREST);
  restoreFixedState();
  return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

// Fills by clearing, with the scissor limiting the clear to the area.
HResult GlDevice::colorFill(Surface9* surface, const Rect* rect, Color color) {
  GlSurface* s = ourSurface(surface);
  if (!s) return D3DERR_INVALIDCALL;
  Rect area;
  if (const HResult r = checkColorFill(s->desc(), rect, area); FAILED(r)) return r;
  if (!s->onGpu()) return D3DERR_INVALIDCALL;
  makeCurrent();
  if (!bindSurface(GL_DRAW_FRAMEBUFFER, s, copyFbo_)) {
    restoreFixedState();
    return D3DERR_INVALIDCALL;
  }
  GLfloat c[4];
  colourOf(color, c);
  glEnable(GL_SCISSOR_TEST);
  // The scissor takes a width and a height, not a far corner: left 10 and right 110 give a width
  // of 100. The top needs no turning over because targets keep their top row first.
  glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearBufferfv(GL_COLOR, 0, c);
  restoreFixedState();
  return D3D_OK;
}

HResult GlDevice::getRenderTargetData(Surface9* renderTarget, Surface9* destination) {
  GlSurface* src = ourSurface(renderTarget);
  GlSurface* dst = ourSurface(destination);
  if (!src || !dst) return D3DERR_INVALIDCALL;
  if (const HResult r = checkRenderTargetData(src->desc(), dst->desc()); FAILED(r)) return r;
  if (!src->onGpu()) return D3DERR_INVALIDCALL;
  // The destination must have memory on the processor's side and must not be locked, since
  // readPixels() writes straight into its bytes.
  CpuLevel* m = dst->memory();
  if (!m || m->locked) return D3DERR_INVALIDCALL;
  return readPixels(src, m->bytes, m->pitch) ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---------------------------------------------------------------- frame

HResult GlDevice::beginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  setActiveFrameStats(&stats_);
  return D3D_OK;
}

HResult GlDevice::endScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  makeCurrent();
  // Hands the queued commands to the driver without waiting for them to finish.
  glFlush();
  return D3D_OK;
}

// Clears the chosen buffers inside the viewport, or inside the given rectangles as clearAreas()
// works them out against it. It binds the targets itself, so it does not depend on a draw having
// come first.
HResult GlDevice::clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z, uint32_t stencil) {
  GlSurface* depth = ourSurface(depthStencil_);
  // An unknown format tells the rules that there is no depth buffer, so they can judge the depth
  // and stencil flags.
  if (const HResult r = checkClear(count, rects, flags, z, depth ? depth->desc().format : D3DFMT_UNKNOWN); FAILED(r)) {
    return r;
  }
  GlSurface* colour = ourSurface(renderTarget_);
  if (!colour || !bindTargets()) {
    restoreFixedState();
    return D3DERR_INVALIDCALL;
  }
  const std::vector<Rect> areas = clearAreas(viewport_, count, rects);
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
  if (flags & D3DCLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
  GLfloat c[4];
  colourOf(color, c);
  glClearColor(c[0], c[1], c[2], c[3]);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  // glClear obeys the write masks, and a draw may have left some closed. They are opened so that
  // the clear reaches every bit; restoreFixedState() then has the draw path set its own again.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glEnable(GL_SCISSOR_TEST);
  for (const Rect& a : areas) {
    // An empty area is passed over, as a negative width or height would be an OpenGL error.
    if (a.right <= a.left || a.bottom <= a.top) continue;
    glScissor(a.left, a.top, a.right - a.left, a.bottom - a.top);
    glClear(bits);
  }
  restoreFixedState();
  return D3D_OK;
}

HResult GlDevice::setViewport(const Viewport9* viewport) {
  GlSurface* rt = ourSurface(renderTarget_);
  if (const HResult r = checkViewport(viewport, rt ? rt->desc().width : 0, rt ? rt->desc().height : 0); FAILED(r)) {
    return r;
  }
  if (rt) {
    makeCurrent();
    // Passed on as given: with the upper-left origin set in initialise(), y counts from the top in
    // both systems.
    glViewport(static_cast<GLint>(viewport->x), static_cast<GLint>(viewport->y), static_cast<GLsizei>(viewport->width),
               static_cast<GLsizei>(viewport->height));
    glDepthRange(viewport->minZ, viewport->maxZ);
  }
  viewport_ = *viewport;
  return D3D_OK;
}

HResult GlDevice::getViewport(Viewport9* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = viewport_;
  return D3D_OK;
}

// ---------------------------------------------------------------- states
// Kept as Direct3D keeps them; the draw path hands them to OpenGL.

HResult GlDevice::setRenderState(uint32_t state, uint32_t value) {
  if (!validRenderState(state)) return D3DERR_INVALIDCALL;
  if (renderStates_[state] == value) return D3D_OK;
  renderStates_[state] = value;
  renderStatesDirty_ = true;
  stats_.countState();
  // These two states also call for another program. For the rest, sending the states again is
  // enough.
  if (state == D3DRS_ALPHATESTENABLE || state == D3DRS_ALPHAFUNC) programDirty_ = true;
  return D3D_OK;
}

HResult GlDevice::getRenderState(uint32_t state, uint32_t* value) {
  if (!validRenderState(state) || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HResult GlDevice::setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (!validTextureStageState(stage, type)) return D3DERR_INVALIDCALL;
  if (stageStates_[stage][type] == value) return D3D_OK;
  programDirty_ = true;
  stats_.countState();
  stageStates_[stage][type] = value;
  return D3D_OK;
}

HResult GlDevice::getTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
  if (!validTextureStageState(stage, type) || !value) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return D3D_OK;
}

HResult GlDevice::setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (!validSamplerState(sampler, type)) return D3DERR_INVALIDCALL;
  if (samplerStates_[sampler][type] == value) return D3D_OK;
  // Whether a texture is read as sRGB affects the program, while the other sampler settings leave
  // it as it is.
  if (type == D3DSAMP_SRGBTEXTURE) programDirty_ = true;
  stats_.countState();
  samplerStates_[sampler][type] = value;
  // Samplers beyond the size of the dirty list are stored and can be read back, but have no flag
  // to set.
  if (sampler < samplerDirty_.size()) samplerDirty_[sampler] = true;
  return D3D_OK;
}

HResult GlDevice::getSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) {
  if (!validSamplerState(sampler, type) || !value) return D3DERR_INVALIDCALL;
  *value = samplerStates_[sampler][type];
  return D3D_OK;
}

HResult GlDevice::setTexture(uint32_t stage, BaseTexture9* texture) {
  if (stage >= kMaxSamplers || (texture && !ownsObject(texture))) return D3DERR_INVALIDCALL;
  if (textures_[stage] != texture) {
    stats_.countState();
    // The pixel stage tells only whether a stage has a texture.
    auto named = [](BaseTexture9* t) { return t && static_cast<GlTexture*>(t)->name() != 0; };
    // Compared before bind() replaces the old texture. Going from one texture with a name to
    // another keeps the program; going from none to one, or back, marks it for a new choice.
    if (!named(textures_[stage]) || !named(texture)) programDirty_ = true;
  }
  bind(textures_[stage], texture);
  return D3D_OK;
}

HResult GlDevice::getTexture(uint32_t stage, BaseTexture9** out) {
  if (stage >= kMaxSamplers || !out) return D3DERR_INVALIDCALL;
  *out = textures_[stage];
  if (*out) (*out)->addRef();
  return D3D_OK;
}

// ---------------------------------------------------------------- geometry and shaders

HResult GlDevice::setVertexDeclaration(VertexDeclaration9* declaration) {
  if (declaration && !ownsObject(declaration)) return D3DERR_INVALIDCALL;
  bind(declaration_, declaration);
  fvf_ = 0;
  return D3D_OK;
}

HResult GlDevice::getVertexDeclaration(VertexDeclaration9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = declaration_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

HResult GlDevice::setFVF(uint32_t fvf) {
  bind<VertexDeclaration9>(declaration_, nullptr);
  fvf_ = fvf;
  return D3D_OK;
}

HResult GlDevice::getFVF(uint32_t* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = fvf_;
  return D3D_OK;
}

// The buffer must be ours, or null to empty the stream. Offset and stride are stored even when the
// buffer stays the same.
HResult GlDevice::setStreamSource(uint32_t stream, VertexBuffer9* buffer, uint32_t offset, uint32_t stride) {
  if (!validStreamSource(stream, stride, caps_) || (buffer && !ownsObject(buffer))) {
    return D3DERR_INVALIDCALL;
  }
  bind(streams_[stream].buffer, buffer);
  streams_[stream].offset = offset;
  streams_[stream].stride = stride;
  return D3D_OK;
}

HResult GlDevice::getStreamSource(uint32_t stream, VertexBuffer9** out, uint32_t* offset, uint32_t* stride) {
  if (stream >= kStreams || !out || !offset || !stride) return D3DERR_INVALIDCALL;
  *out = streams_[stream].buffer;
  if (*out) (*out)->addRef();
  *offset = streams_[stream].offset;
  *stride = streams_[stream].stride;
  return D3D_OK;
}

HResult GlDevice::setIndices(IndexBuffer9* buffer) {
  if (buffer && !ownsObject(buffer)) return D3DERR_INVALIDCALL;
  bind(indices_, buffer);
  return D3D_OK;
}

HResult GlDevice::getIndices(IndexBuffer9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = indices_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

// Another shader means another program. Setting the same one again marks nothing and is not
// counted.
HResult GlDevice::setVertexShader(VertexShader9* shader) {
  if (shader && !ownsObject(shader)) return D3DERR_INVALIDCALL;
  if (vertexShader_ != shader) {
    programDirty_ = true;
    stats_.countState();
  }
  bind(vertexShader_, shader);
  return D3D_OK;
}

HResult GlDevice::getVertexShader(VertexShader9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = vertexShader_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

HResult GlDevice::setPixelShader(PixelShader9* shader) {
  if (shader && !ownsObject(shader)) return D3DERR_INVALIDCALL;
  bind(pixelShader_, shader);
  return D3D_OK;
}

HResult GlDevice::getPixelShader(PixelShader9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = pixelShader_;
  if (*out) (*out)->addRef();
  return D3D_OK;
}

HResult GlDevice::setVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) {
  // Added in 64 bits, because a start of 0xFFFFFFFF and a count of 2 would wrap to 1 in 32 bits
  // and pass the test.
  if (!data || static_cast<uint64_t>(startRegister) + count > kConstantRegisters) return D3DERR_INVALIDCALL;
  // A register holds four floats. With a start of 10, step i = 2 copies floats 8 to 11 of data
  // into register 12.
  for (uint32_t i = 0; i < count; ++i) std::copy_n(data + 4 * i, 4, vsConstantsF_[startRegister + i].begin());
  // Reports just the range written, so that the rest of the registers need not be treated as
  // changed.
  constantsWritten(startRegister, count);
  return D3D_OK;
}

HResult GlDevice::setVertexShaderConstantI(uint32_t startRegister, const int32_t* data, uint32_t count) {
  if (!data || static_cast<uint64_t>(startRegister) + count > vsConstantsI_.size()) return D3DERR_INVALIDCALL;
  for (uint32_t i = 0; i < count; ++i) std::copy_n(data + 4 * i, 4, vsConstantsI_[startRegister + i].begin());
  return D3D_OK;
}

HResult GlDevice::setVertexShaderConstantB(uint32_t startRegister, const int32_t* data, uint32_t count) {
  if (!data || static_cast<uint64_t>(startRegister) + count > vsConstantsB_.size()) return D3DERR_INVALIDCALL;
  // Boolean registers take one integer each, not four, so data holds count values.
  std::copy_n(data, count, vsConstantsB_.begin() + startRegister);
  return D3D_OK;
}

// The same range test and layout as the vertex constants, on a separate set of registers; the two
// stages do not share values.
HResult GlDevice::setPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) {
  if (!data || static_cast<uint64_t>(startRegister) + count > kConstantRegisters) return D3DERR_INVALIDCALL;
  for (uint32_t i = 0; i < count; ++i) std::copy_n(data + 4 * i, 4, psConstantsF_[startRegister + i].begin());
  return D3D_OK;
}

}  // namespace platform::d3d9::gl
