// Surfaces, textures, buffers, declarations and queries of the OpenGL backing.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/call_rules.h"
#include "platform/d3d9/gl_backing.h"

namespace platform::d3d9::gl {

// ---------------------------------------------------------------- shared counting

template <class I>
Child<I>::Child(GlDevice* device, bool counted) : device_(device), counted_(counted) {
  // The flag is kept so that the destructor takes back exactly what was added here; an uncounted
  // child leaves the device's tally alone both times.
  if (counted_) device_->addChild();
}

template <class I>
Child<I>::~Child() {
  if (counted_) device_->removeChild();
}

template <class I>
Resource<I>::Resource(GlDevice* device, uint32_t pool, bool counted) : Child<I>(device, counted), pool_(pool) {
  // Implicit surfaces come in uncounted, so they stay out of the default pool's tally even when
  // their pool is the default one.
  if (counted && pool_ == D3DPOOL_DEFAULT) this->device_->defaultPoolCreated();
}

template <class I>
Resource<I>::~Resource() {
  if (this->counted_ && pool_ == D3DPOOL_DEFAULT) this->device_->defaultPoolDestroyed();
}

template <class I>
HResult Resource<I>::getDevice(Device9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and has to release it, or the device's count never
  // comes down.
  this->device_->addRef();
  *out = this->device_;
  return D3D_OK;
}

// The template bodies live in this source file, so each interface used elsewhere has to be
// instantiated here or linking fails.
template class Child<Surface9>;
template class Child<Texture9>;
template class Child<VertexBuffer9>;
template class Child<IndexBuffer9>;
template class Child<VertexDeclaration9>;
template class Child<VertexShader9>;
template class Child<PixelShader9>;
template class Child<Query9>;
template class Resource<Surface9>;
template class Resource<Texture9>;
template class Resource<VertexBuffer9>;
template class Resource<IndexBuffer9>;

// ---------------------------------------------------------------- surfaces

GlSurface::GlSurface(GlDevice* device, const SurfaceDesc& desc, bool implicit)
    : Resource(device, desc.pool, !implicit), desc_(desc), implicit_(implicit) {
  // Only the choice of storage is made here. The renderbuffer itself waits for createStorage,
  // which can report failure where a constructor cannot.
  storage_ = desc.pool == D3DPOOL_SYSTEMMEM || desc.pool == D3DPOOL_SCRATCH ? Storage::Memory : Storage::Renderbuffer;
  if (storage_ == Storage::Memory) memory_.allocate(desc.width, desc.height, desc.format);
  // An implicit surface starts with no references and counts as a child of the device only while a
  // caller holds one; see addRef and release.
  if (implicit_) refs_ = 0;
}

GlSurface::GlSurface(GlTexture* texture, uint32_t level)
    : Resource(texture->owner(), texture->pool()), storage_(Storage::TextureLevel), texture_(texture), level_(level) {
  // The surface keeps its texture alive, since locks and attachments go through it; the destructor
  // gives the reference back.
  texture_->addRef();
  texture_->getLevelDesc(level, &desc_);
}

GlSurface::~GlSurface() {
  if (renderbuffer_) {
    // GL names belong to a context, so the device's own must be current before the name is
    // deleted.
    device_->makeCurrent();
    glDeleteRenderbuffers(1, &renderbuffer_);
  }
  if (texture_) texture_->release();
}

bool GlSurface::createStorage() {
  if (storage_ != Storage::Renderbuffer) return true;
  const GlFormat* f = glFormatOf(desc_.format);
  if (!f || f->compressed) return false;
  const int samples = samplesFor(desc_.multiSampleType, desc_.multiSampleQuality);
  // A count of zero refuses the multisample request; one means a plain surface, which GL is asked
  // for with zero samples below.
  if (samples == 0) return false;
  device_->makeCurrent();
  // Errors left by earlier calls are drained first, so that the check at the end speaks only for
  // this allocation.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenRenderbuffers(1, &renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, f->internalFormat,
                                   static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

uint32_t GlSurface::addRef() {
  // The first outside reference makes the surface a child of the device; release undoes this when
  // the last one goes.
  if (implicit_ && refs_ == 0) device_->addChild();
  return ++refs_;
}

uint32_t GlSurface::release() {
  if (!implicit_) return Resource::release();
  // A release too many stops at zero instead of wrapping round. Reaching zero does not delete an
  // implicit surface, which can be handed out again later.
  if (refs_ == 0) return 0;
  const uint32_t left = --refs_;
  if (left == 0) device_->removeChild();
  return left;
}

HResult GlSurface::getDesc(SurfaceDesc* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = desc_;
  return D3D_OK;
}

// Null means there are no bytes on the processor's side: a renderbuffer, or a level of a texture
// that is not lockable.
CpuLevel* GlSurface::memory() {
  if (storage_ == Storage::Memory) return &memory_;
  if (storage_ == Storage::TextureLevel) return texture_->level(level_);
  return nullptr;
}

// Targets and depth surfaces live on the graphics processor only; their
// pixels are read with getRenderTargetData.
HResult GlSurface::lockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
  if (storage_ == Storage::TextureLevel) {
    if (!texture_->lockable()) return D3DERR_INVALIDCALL;
    return texture_->lockRect(level_, out, rect, flags);
  }
  if (!surfaceLockable(desc_, implicit_ && (desc_.usage & D3DUSAGE_RENDERTARGET), device_->presentParameters().flags)) {
    return D3DERR_INVALIDCALL;
  }
  // Passing the rules above is not enough: a surface held in a renderbuffer has no memory to hand
  // out and still fails here.
  CpuLevel* m = memory();
  return m ? m->lock(out, rect, flags) : D3DERR_INVALIDCALL;
}

HResult GlSurface::unlockRect() {
  // The texture does the unlocking for its levels because it also has to upload what was written.
  if (storage_ == Storage::TextureLevel) return texture_->unlockRect(level_);
  CpuLevel* m = memory();
  if (!m || !m->locked) return D3DERR_INVALIDCALL;
  m->locked = false;
  return D3D_OK;
}

void GlSurface::attach(GLenum target, GLenum attachment) const {
  if (storage_ == Storage::Renderbuffer) {
    glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, renderbuffer_);
  } else if (storage_ == Storage::TextureLevel) {
    glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture_->name(), static_cast<GLint>(level_));
  }
}

// ---------------------------------------------------------------- textures

GlTexture::GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                     uint32_t format, uint32_t pool)
    : Resource(device, pool), width_(width), height_(height), usage_(usage), format_(format) {
  levelCount_ = textureLevelCount(width, height, levels);
  levels_.resize(levelCount_);
  // Every level has an entry in levels_, but only lockable textures give the entries bytes;
  // level() returns null for the others.
  if (lockable()) {
    for (uint32_t i = 0; i < levelCount_; ++i) levels_[i].allocate(levelWidth(i), levelHeight(i), format);
  }
}

GlTexture::~GlTexture() {
  if (name_) {
    device_->makeCurrent();
    glDeleteTextures(1, &name_);
  }
}

bool GlTexture::lockable() const {
  if (usage_ & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
  // Default pool textures keep a processor copy only when dynamic; those of other pools keep one
  // unless they are targets or depth surfaces.
  return pool_ != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC);
}

// Each level halves the one before and stops at one texel: a 256 by 64 texture has level 7 at 2 by
// 1, since 64 >> 7 is 0.
uint32_t GlTexture::levelWidth(uint32_t i) const { return std::max(1u, width_ >> i); }
uint32_t GlTexture::levelHeight(uint32_t i) const { return std::max(1u, height_ >> i); }

CpuLevel* GlTexture::level(uint32_t i) { return i < levels_.size() && lockable() ? &levels_[i] : nullptr; }

bool GlTexture::createStorage() {
  if (!onGpu()) return true;
  const GlFormat* f = glFormatOf(format_);
  if (!f || f->depth) return false;
  device_->makeCurrent();
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  // Rows are packed without padding. GL's default alignment of four would misread rows whose byte
  // length is not a multiple of four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (uint32_t i = 0; i < levelCount_; ++i) {
    const auto w = static_cast<GLsizei>(levelWidth(i)), h = static_cast<GLsizei>(levelHeight(i));
    if (f->compressed) {
      // Compressed levels start as zeroed data of exactly the size GL expects, pitch times rows.
      // The other branch passes null, which leaves the texels undefined until something is
      // written.
      const std::vector<uint8_t> zero(static_cast<size_t>(formatPitch(format_, levelWidth(i))) *
                                      formatRows(format_, levelHeight(i)));
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), f->internalFormat, w, h, 0,
                             static_cast<GLsizei>(zero.size()), zero.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(f->internalFormat), w, h, 0, f->format,
                   f->type, nullptr);
    }
  }
  // GL expects a full mipmap chain by default and treats a shorter one as incomplete when
  // minifying with mipmaps. With three levels the limit becomes 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount_ - 1));
  glBindTexture(GL_TEXTURE_2D, 0);
  // The binding was changed behind the device's back, so what it remembers of its draw bindings no
  // longer holds.
  device_->forgetDrawBindings();
  return glGetError() == GL_NO_ERROR;
}

HResult GlTexture::getLevelDesc(uint32_t level, SurfaceDesc* out) {
  if (!out || level >= levelCount_) return D3DERR_INVALIDCALL;
  *out = {format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, levelWidth(level), levelHeight(level)};
  return D3D_OK;
}

// Each call makes a new surface object, so two requests for one level give two objects that share
// the same texture storage and lock state.
HResult GlTexture::getSurfaceLevel(uint32_t level, Surface9** out) {
  if (!out || level >= levelCount_) return D3DERR_INVALIDCALL;
  *out = new GlSurface(this, level);
  return D3D_OK;
}

HResult GlTexture::lockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) {
  CpuLevel* l = this->level(level);
  if (!l) return D3DERR_INVALIDCALL;
  return l->lock(out, rect, flags);
}

HResult GlTexture::unlockRect(uint32_t level) {
  CpuLevel* l = this->level(level);
  if (!l || !l->locked) return D3DERR_INVALIDCALL;
  l->locked = false;
  // A read-only lock changes nothing, so it skips the upload. Otherwise the whole level is sent,
  // even when only a rectangle was locked.
  if (onGpu() && !(l->lockFlags & D3DLOCK_READONLY)) upload(level);
  return D3D_OK;
}

HResult GlTexture::addDirtyRect(const Rect*) { return D3D_OK; }

void GlTexture::upload(uint32_t level) {
  const GlFormat* f = glFormatOf(format_);
  const CpuLevel& l = levels_[level];
  device_->makeCurrent();
  glBindTexture(GL_TEXTURE_2D, name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (f->compressed) {
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                              static_cast<GLsizei>(l.height), f->internalFormat, static_cast<GLsizei>(l.bytes.size()),
                              l.bytes.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                    static_cast<GLsizei>(l.height), f->format, f->type, l.bytes.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  device_->forgetDrawBindings();
}

// ---------------------------------------------------------------- buffers

template <class I, class D>
GlBuffer<I, D>::GlBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
    : Resource<I>(device, pool), bytes_(length), usage_(usage), format_(format) {
  // Only the buffers of system memory are drawn from this copy as a whole.
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
}

template <class I, class D>
GlBuffer<I, D>::~GlBuffer() {
  if (name_) {
    this->device_->makeCurrent();
    glDeleteBuffers(1, &name_);
  }
}

// The range of the indices written: a discard starts it anew, other writes
// widen it (an overwritten index may leave it wider than needed).
template <class I, class D>
void GlBuffer<I, D>::noteIndices() {
  if (lockFlags_ & D3DLOCK_DISCARD) {
    // These values form an empty range, lowest above highest, so the first index scanned sets both
    // ends.
    indexMin_ = UINT32_MAX;
    indexMax_ = 0;
  }
  // Room geometry locks whole buffers: one pass of fixed-size reads into
  // locals keeps the scan cheap enough for every unlock.
  auto scan = [this](auto sample) {
    using Index = decltype(sample);
    constexpr uint32_t size = sizeof(Index);
    uint32_t lo = indexMin_, hi = indexMax_;
    const uint8_t* data = bytes_.data();
    // The start is rounded down to a whole index and a partial one at the end is left out. With
    // 16-bit indices and dirty bytes 5 to 11, the reads are at 4, 6 and 8; one at 10 would need
    // byte 11, which lies past the end.
    for (uint32_t at = dirtyBegin_ / size * size; at + size <= dirtyEnd_; at += size) {
      Index v;
      std::memcpy(&v, data + at, size);
      lo = std::min<uint32_t>(lo, v);
      hi = std::max<uint32_t>(hi, v);
    }
    indexMin_ = lo;
    indexMax_ = hi;
  };
  if (format_ == D3DFMT_INDEX32) {
    scan(uint32_t{});
  } else {
    scan(uint16_t{});
  }
}

namespace {

// The storage a buffer starts with; it grows as it is written (growStorage).
constexpr uint64_t kFirstStorageBytes = 64 * 1024;

}  // namespace

template <class I, class D>
bool GlBuffer<I, D>::createStorage() {
  // Buffers of the other pools get no GL name and stay in bytes_ alone, which is why unlock tests
  // name_ before uploading.
  if (this->pool_ != D3DPOOL_DEFAULT && this->pool_ != D3DPOOL_MANAGED) return true;
  this->device_->makeCurrent();
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenBuffers(1, &name_);
  // The copy target is used because binding here leaves the vertex and index bindings of draws
  // untouched.
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  // A buffer of 1 MiB starts with 64 KiB on the graphics processor, one of 10 KiB with all of its
  // size. bytes_ has the full length from the start.
  storageBytes_ = std::min<uint64_t>(bytes_.size(), kFirstStorageBytes);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(storageBytes_), nullptr,
               (usage_ & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  drawn_ = false;
  return glGetError() == GL_NO_ERROR;
}

// Makes the storage reach at least to end, filled from bytes_. With 64 KiB stored of a 200 KiB
// buffer, a write ending at 70 KiB grows it to 128, one ending at 150 to 150, and no write takes
// it past 200.
template <class I, class D>
void GlBuffer<I, D>::growStorage(uint64_t end) {
  if (!name_) return;
  this->device_->makeCurrent();
  // Doubling keeps a buffer filled bit by bit from growing at every write.
  const uint64_t size = std::min<uint64_t>(bytes_.size(), std::max(end, storageBytes_ * 2));
  // New storage, as an orphaning would make: queued draws keep the old one.
  glNamedBufferData(name_, static_cast<GLsizeiptr>(size), bytes_.data(),
                    (usage_ & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  storageBytes_ = size;
  drawn_ = false;
}

template <class I, class D>
uint32_t GlBuffer<I, D>::getType() {
  return std::is_same_v<I, VertexBuffer9> ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
}

template <class I, class D>
HResult GlBuffer<I, D>::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
  if (!data || !bufferLockRange(static_cast<uint32_t>(bytes_.size()), offset, size)) return D3DERR_INVALIDCALL;
  // Flags gather over nested locks and start afresh with the outermost one. Clearing them here
  // matters after a read-only lock, which ends without an upload to reset them.
  if (lockCount_ == 0) lockFlags_ = 0;
  lockFlags_ |= flags;
  if (!(flags & D3DLOCK_READONLY)) {
    // Equal ends mean nothing is dirty yet. Nested locks merge into one span: bytes 0 to 64 and
    // 256 to 320 become 0 to 320, and the bytes between are sent as well.
    if (dirtyBegin_ == dirtyEnd_) {
      dirtyBegin_ = offset;
      dirtyEnd_ = offset + size;
    } else {
      dirtyBegin_ = std::min(dirtyBegin_, offset);
      dirtyEnd_ = std::max(dirtyEnd_, offset + size);
    }
  }
  ++lockCount_;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

// What was written goes to the graphics processor when the last lock ends.
template <class I, class D>
HResult GlBuffer<I, D>::unlock() {
  if (lockCount_ == 0) return D3DERR_INVALIDCALL;
  if (--lockCount_ > 0) return D3D_OK;
  // The scan has to come before upload, which clears the lock flags it checks for a discard, and
  // before the dirty range is reset.
  if constexpr (std::is_same_v<I, IndexBuffer9>) noteIndices();
  if (name_ && dirtyEnd_ > dirtyBegin_) upload();
  dirtyBegin_ = dirtyEnd_ = 0;
  return D3D_OK;
}

template <class I, class D>
void GlBuffer<I, D>::upload() {
  if (dirtyEnd_ > storageBytes_) {
    // The grown storage takes the copy as it stands, what was written with it.
    growStorage(dirtyEnd_);
    lockFlags_ = 0;
    return;
  }
  this->device_->makeCurrent();
  const GLintptr begin = dirtyBegin_;
  const GLsizeiptr length = dirtyEnd_ - dirtyBegin_;
  const uint8_t* data = bytes_.data() + dirtyBegin_;
  // Discard and no-overwrite have their meaning only for dynamic buffers.
  const bool dynamic = (usage_ & D3DUSAGE_DYNAMIC) != 0;
  if (dynamic && (lockFlags_ & D3DLOCK_DISCARD)) {
    // New storage lets queued draws go on reading the old bytes without a wait. When drawn_ is not
    // set, the present storage is written again and no allocation is needed.
    if (drawn_) glNamedBufferData(name_, static_cast<GLsizeiptr>(storageBytes_), nullptr, GL_DYNAMIC_DRAW);
    drawn_ = false;
    glNamedBufferSubData(name_, begin, length, data);
  } else if (dynamic && (lockFlags_ & D3DLOCK_NOOVERWRITE)) {
    // The caller promised not to touch what queued draws still read.
    void* mapped = glMapNamedBufferRange(name_, begin, length,
                                         GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // Mapping can fail, in which case the plain copy below gives the same bytes at the risk of a
    // wait.
    if (mapped) {
      std::memcpy(mapped, data, static_cast<size_t>(length));
      glUnmapNamedBuffer(name_);
    } else {
      glNamedBufferSubData(name_, begin, length, data);
    }
  } else {
    // GL keeps this write in order with earlier draws, so they still see the old bytes, though the
    // driver may have to wait or make a copy for it.
    glNamedBufferSubData(name_, begin, length, data);
  }
  lockFlags_ = 0;
}

template <class I, class D>
HResult GlBuffer<I, D>::getDesc(D* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = D{};
  out->usage = usage_;
  out->pool = this->pool_;
  out->size = static_cast<uint32_t>(bytes_.size());
  if constexpr (std::is_same_v<D, VertexBufferDesc>) {
    out->fvf = format_;
    out->format = 100;  // vertex data
  } else {
    out->format = format_;
  }
  return D3D_OK;
}

template class GlBuffer<VertexBuffer9, VertexBufferDesc>;
template class GlBuffer<IndexBuffer9, IndexBufferDesc>;

// ---------------------------------------------------------------- declarations and queries

HResult GlDeclaration::getDeclaration(VertexElement* out, uint32_t* count) {
  if (!count) return D3DERR_INVALIDCALL;
  // A caller can pass null to learn the count first. The count passed in is not read, so the array
  // must have room for every element.
  if (out) std::copy(elements_.begin(), elements_.end(), out);
  *count = static_cast<uint32_t>(elements_.size());
  return D3D_OK;
}

GlQuery::~GlQuery() {
  device_->makeCurrent();
  if (fence_) glDeleteSync(fence_);
  if (query_) glDeleteQueries(1, &query_);
}

HResult GlQuery::issue(uint32_t flags) {
  if (const HResult r = checkQueryIssue(type_, flags); FAILED(r)) return r;
  device_->makeCurrent();
  if (type_ == D3DQUERYTYPE_EVENT) {
    // A new issue replaces the fence before it, so getData answers only for the latest one.
    if (fence_) glDeleteSync(fence_);
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    issued_ = fence_ != nullptr;
    return issued_ ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
  }
  if (!query_) glGenQueries(1, &query_);
  if (flags & D3DISSUE_BEGIN) {
    // GL refuses to begin a query that is still running, so a second begin ends the first. Reusing
    // the name then drops the earlier result.
    if (begun_) glEndQuery(GL_SAMPLES_PASSED);
    glBeginQuery(GL_SAMPLES_PASSED, query_);
    begun_ = true;
  }
  if (flags & D3DISSUE_END) {
    // An end without a begin still needs a valid result to read, so an empty query is made, which
    // counts zero samples.
    if (!begun_) glBeginQuery(GL_SAMPLES_PASSED, query_);
    glEndQuery(GL_SAMPLES_PASSED);
    begun_ = false;
    issued_ = true;
  }
  return D3D_OK;
}

HResult GlQuery::getData(void* data, uint32_t size, uint32_t flags) {
  if (size != 0 && !data) return D3DERR_INVALIDCALL;
  device_->makeCurrent();
  uint32_t value = 0;
  if (type_ == D3DQUERYTYPE_EVENT) {
    if (issued_) {
      // A timeout of zero only polls: an unfinished fence gives S_FALSE at once and the caller
      // asks again. An event that was never issued skips this and reports as reached.
      const GLenum r = glClientWaitSync(fence_, (flags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
      if (r == GL_TIMEOUT_EXPIRED) return S_FALSE;
      if (r == GL_WAIT_FAILED) return D3DERR_DRIVERINTERNALERROR;
    }
    value = 1;
  } else if (issued_) {
    GLuint available = 0;
    // Without a flush the commands may sit in the queue, and a caller polling in a loop might
    // never see the result arrive.
    if (flags & D3DGETDATA_FLUSH) glFlush();
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) return S_FALSE;
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &value);
  }
  // A size of zero just asks whether the result is ready. Sizes from one to three also succeed but
  // write nothing, as the value takes four bytes.
  if (data && size >= 4) std::memcpy(data, &value, 4);
  return S_OK;
}

}  // namespace platform::d3d9::gl
