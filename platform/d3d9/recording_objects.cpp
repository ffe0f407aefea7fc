/*
 * Implements the resources of a RecordingDevice with contents kept in ordinary memory, where tests
 * can inspect them. A Surface owns its pixels or looks into one level of a Texture, and both kinds
 * lock through lockLevel, so the lock state belongs to the pixels. Locking, query and other
 * tracked calls go through the device's enter first, which can end them early with a result. The
 * recorded functions at the end cast an interface back to its recording class to expose what it
 * holds.
 */
#include "platform/d3d9/recording_objects.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/call_rules.h"

namespace platform::d3d9 {

void PixelLevel::allocate(uint32_t w, uint32_t h, uint32_t f) {
  width = w;
  height = h;
  format = f;
  pitch = formatPitch(f, w);
  rows = formatRows(f, h);
  // Widening before the multiplication keeps a large size from overflowing 32 bits. Old contents
  // are replaced by zeros, and pointers from earlier locks may no longer be valid.
  bytes.assign(static_cast<size_t>(pitch) * rows, 0);
  locked = false;
}

namespace recording {

HResult lockLevel(PixelLevel& level, LockedRect* out, const Rect* rect, uint32_t flags) {
  // A level takes one lock at a time. All checks come before any change, so a failed lock leaves
  // the state and lockCount untouched.
  if (!out || level.locked) return D3DERR_INVALIDCALL;
  size_t offset = 0;
  if (!lockedOffset(rect, level.format, level.width, level.height, level.pitch, offset)) return D3DERR_INVALIDCALL;
  level.locked = true;
  ++level.lockCount;
  level.lastLockFlags = flags;
  // The pitch is that of the whole level even when rect selects a part, so callers step from row
  // to row by this value and not by the width of the rectangle.
  out->pitch = static_cast<int32_t>(level.pitch);
  out->bits = level.bytes.data() + offset;
  return D3D_OK;
}

// ---------------------------------------------------------------- surfaces

Surface::Surface(RecordingDevice* device, uint32_t width, uint32_t height, uint32_t format, uint32_t usage,
                 uint32_t pool, uint32_t multiSample, uint32_t multiSampleQuality, bool implicit)
    : Resource(device, pool, !implicit), implicit_(implicit) {
  own_.allocate(width, height, format);
  desc_ = {format, D3DRTYPE_SURFACE, usage, pool, multiSample, multiSampleQuality, width, height};
  // An implicit surface starts with no outside references; addRef and release treat the step away
  // from zero and back as special.
  if (implicit_) refs_ = 0;
}

Surface::Surface(Texture* texture, uint32_t level)
    : Resource(texture->owner(), texture->pool()), texture_(texture), level_(level) {
  // The reference keeps the texture, and so the pixels this surface looks into, alive until the
  // destructor releases it.
  texture_->addRef();
  texture_->getLevelDesc(level, &desc_);
}

Surface::~Surface() {
  if (texture_) texture_->release();
}

uint32_t Surface::addRef() {
  // Only the first outside reference registers an implicit surface with the device, and only the
  // last release removes it. Going 0, 1, 2, 1, 0 makes one addChild and one removeChild. The
  // surface is not deleted at zero, so it can be handed out again.
  if (implicit_ && refs_ == 0) device_->addChild();
  return ++refs_;
}

uint32_t Surface::release() {
  if (!implicit_) return Resource::release();
  if (refs_ == 0) return 0;
  const uint32_t left = --refs_;
  if (left == 0) device_->removeChild();
  return left;
}

// A level surface shares its PixelLevel with the texture, so a lock taken through one blocks a
// lock through the other.
PixelLevel& Surface::pixels() { return texture_ ? texture_->level(level_) : own_; }

HResult Surface::getDesc(SurfaceDesc* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = desc_;
  return D3D_OK;
}

HResult Surface::lockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
  if (auto r = device_->enter(DeviceCall::SurfaceLockRect)) return *r;
  // A level surface follows its texture's rule for the default pool. A standalone one is judged by
  // surfaceLockable, which also gets the present flags because in Direct3D 9 they decide whether a
  // back buffer can be locked.
  if (texture_ && pool_ == D3DPOOL_DEFAULT && !(texture_->usage() & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  if (!texture_ &&
      !surfaceLockable(desc_, implicit_ && (desc_.usage & D3DUSAGE_RENDERTARGET), device_->presentParameters().flags)) {
    return D3DERR_INVALIDCALL;
  }
  return lockLevel(pixels(), out, rect, flags);
}

HResult Surface::unlockRect() {
  if (auto r = device_->enter(DeviceCall::SurfaceUnlockRect)) return *r;
  PixelLevel& p = pixels();
  if (!p.locked) return D3DERR_INVALIDCALL;
  p.locked = false;
  return D3D_OK;
}

// ---------------------------------------------------------------- textures

Texture::Texture(RecordingDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 uint32_t format, uint32_t pool)
    : Resource(device, pool), usage_(usage) {
  const uint32_t count = textureLevelCount(width, height, levels);
  levels_.resize(count);
  uint32_t w = width, h = height;
  for (uint32_t i = 0; i < count; ++i) {
    levels_[i].allocate(w, h, format);
    // Each side halves, rounding down, but stops at 1. An 8x2 texture with four levels gets 8x2,
    // 4x1, 2x1 and 1x1.
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
}

HResult Texture::getLevelDesc(uint32_t level, SurfaceDesc* out) {
  if (!out || level >= levels_.size()) return D3DERR_INVALIDCALL;
  const PixelLevel& l = levels_[level];
  *out = {l.format, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, l.width, l.height};
  return D3D_OK;
}

HResult Texture::getSurfaceLevel(uint32_t level, Surface9** out) {
  if (auto r = device_->enter(DeviceCall::TextureGetSurfaceLevel)) return *r;
  // Each successful call creates a new Surface, so two calls for the same level give different
  // pointers to the same pixels.
  if (!out || level >= levels_.size()) return D3DERR_INVALIDCALL;
  *out = new Surface(this, level);
  return D3D_OK;
}

HResult Texture::lockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) {
  if (auto r = device_->enter(DeviceCall::TextureLockRect)) return *r;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  // Default-pool textures live on the graphics processor: only dynamic ones can be locked.
  if (pool_ == D3DPOOL_DEFAULT && !(usage_ & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  return lockLevel(levels_[level], out, rect, flags);
}

HResult Texture::unlockRect(uint32_t level) {
  if (auto r = device_->enter(DeviceCall::TextureUnlockRect)) return *r;
  // The range test must come first, since it guards the indexing after it. Unlocking a level that
  // is not locked is an error.
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  levels_[level].locked = false;
  return D3D_OK;
}

HResult Texture::addDirtyRect(const Rect*) {
  if (auto r = device_->enter(DeviceCall::TextureAddDirtyRect)) return *r;
  // Only the number of calls is kept; the rectangle itself is ignored.
  ++dirtyRects_;
  return D3D_OK;
}

// ---------------------------------------------------------------- declarations and queries

HResult Declaration::getDeclaration(VertexElement* out, uint32_t* count) {
  if (!count) return D3DERR_INVALIDCALL;
  // Callers can pass a null out to learn the count, then call again with room for that many
  // elements. The incoming *count does not limit the copy.
  if (out) std::copy(elements_.begin(), elements_.end(), out);
  *count = static_cast<uint32_t>(elements_.size());
  return D3D_OK;
}

HResult Query::issue(uint32_t flags) {
  if (auto r = device_->enter(DeviceCall::QueryIssue)) return *r;
  if (const HResult r = checkQueryIssue(type_, flags); FAILED(r)) return r;
  // Ending a query starts a new wait, so getData has to be polled from the beginning again.
  if (flags & D3DISSUE_END) reads_ = 0;
  return D3D_OK;
}

HResult Query::getData(void* data, uint32_t size, uint32_t) {
  if (auto r = device_->enter(DeviceCall::QueryGetData)) return *r;
  // A lost device is reported before the read is counted, so such polls do not bring the query
  // closer to completion.
  if (device_->status() == DeviceStatus::Lost) return D3DERR_DEVICELOST;
  if (size != 0 && !data) return D3DERR_INVALIDCALL;
  ++reads_;
  // With queryReadsToComplete at 3, two reads return S_FALSE and the third succeeds. S_FALSE is a
  // success code, so FAILED does not detect a pending query.
  if (reads_ < device_->deviceScript().queryReadsToComplete) return S_FALSE;
  if (data && size >= 4) {
    // A finished event query reads as true and other types read as zero. A buffer under four bytes
    // is left unwritten, though the call still returns S_OK.
    const uint32_t value = type_ == D3DQUERYTYPE_EVENT ? 1u : 0u;
    std::memcpy(data, &value, 4);
  }
  return S_OK;
}

}  // namespace recording

// ---------------------------------------------------------------- test access

const PixelLevel* recordedLevel(Texture9* texture, uint32_t level) {
  // The cast yields null for a null pointer or for a texture of another class, so both give null
  // here. The result points into the texture and must not outlive it.
  auto* t = dynamic_cast<recording::Texture*>(texture);
  return t && level < t->getLevelCount() ? &t->level(level) : nullptr;
}

const PixelLevel* recordedPixels(Surface9* surface) {
  auto* s = dynamic_cast<recording::Surface*>(surface);
  return s ? &s->pixels() : nullptr;
}

const std::vector<uint8_t>* recordedBytes(VertexBuffer9* buffer) {
  auto* b = dynamic_cast<recording::VertexBuffer*>(buffer);
  // This is the live storage and not a snapshot, so later writes to the buffer show through the
  // same pointer.
  return b ? &b->bytes() : nullptr;
}

const std::vector<uint8_t>* recordedBytes(IndexBuffer9* buffer) {
  auto* b = dynamic_cast<recording::IndexBuffer*>(buffer);
  return b ? &b->bytes() : nullptr;
}

const std::vector<LockRecord>* recordedLocks(VertexBuffer9* buffer) {
  auto* b = dynamic_cast<recording::VertexBuffer*>(buffer);
  return b ? &b->locks() : nullptr;
}

const std::vector<LockRecord>* recordedLocks(IndexBuffer9* buffer) {
  auto* b = dynamic_cast<recording::IndexBuffer*>(buffer);
  return b ? &b->locks() : nullptr;
}

const std::vector<uint8_t>* recordedCode(VertexShader9* shader) {
  auto* s = dynamic_cast<recording::VertexShader*>(shader);
  return s ? &s->code() : nullptr;
}

uint32_t recordedDirtyRects(Texture9* texture) {
  auto* t = dynamic_cast<recording::Texture*>(texture);
  // Zero can mean no dirty rectangles or a texture that is not a recording one.
  return t ? t->dirtyRects() : 0;
}

}  // namespace platform::d3d9
