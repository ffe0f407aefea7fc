/*
 * Gives each object made on a recording device its lifetime and its storage. Child counts
 * references and reports birth and death to the device, Resource adds the same pairing for objects
 * in the default pool, and the final classes below hold pixels, bytes, vertex elements or shader
 * code. A buffer's lock and unlock first ask the device through enter, and only then check
 * arguments and touch their own state. The buffers also keep a record of each successful lock, so
 * what a caller did can be read back afterwards.
 */
#pragma once
// The objects a recording device makes. Internal to the recording backing.
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/d3d9/call_rules.h"
#include "platform/d3d9/recording_d3d9.h"

namespace platform::d3d9::recording {

// Reference counting shared by the objects made on a device: each one holds
// the device alive until it is destroyed. The surfaces the device makes for
// itself (back buffer, automatic depth surface) are not counted: the device
// owns them, and they hold it only while someone else holds them.
template <class Interface>
class Child : public Interface {
 public:
  // The count starts at one, so the code that constructs the object owns the first reference and
  // must release it. The device must be alive here and also when the object is destroyed.
  explicit Child(RecordingDevice* device, bool counted = true) : device_(device), counted_(counted) {
    if (counted_) device_->addChild();
  }
  uint32_t addRef() override { return ++refs_; }
  // The remaining count is copied before the delete because refs_ no longer exists afterwards.
  // With two references the first call returns 1; the second returns 0 and destroys the object.
  uint32_t release() override {
    // Keeps the unsigned count from wrapping to 4294967295.
    if (refs_ == 0) return 0;
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  RecordingDevice* owner() const { return device_; }

 protected:
  // Base destructors run after derived ones, so Resource has already reported a default-pool
  // object as gone when removeChild is called. Being protected, it leaves release as the normal
  // way to end an object.
  ~Child() override {
    if (counted_) device_->removeChild();
  }
  RecordingDevice* device_;
  bool counted_;
  uint32_t refs_ = 1;
};

// Adds the memory pool to Child.
template <class Interface>
class Resource : public Child<Interface> {
 public:
  Resource(RecordingDevice* device, uint32_t pool, bool counted = true)
      : Child<Interface>(device, counted), pool_(pool) {
    // The destructor tests the same condition, so created and destroyed calls pair up only as long
    // as counted_ and pool_ keep their values.
    if (counted && pool_ == D3DPOOL_DEFAULT) this->device_->defaultPoolCreated();
  }
  // The caller gets a reference of its own to the device and must release it.
  HResult getDevice(Device9** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    this->device_->addRef();
    *out = this->device_;
    return D3D_OK;
  }
  uint32_t pool() const { return pool_; }

 protected:
  ~Resource() override {
    if (this->counted_ && pool_ == D3DPOOL_DEFAULT) this->device_->defaultPoolDestroyed();
  }
  uint32_t pool_;
};

class Texture;

HResult lockLevel(PixelLevel& level, LockedRect* out, const Rect* rect, uint32_t flags);

class Surface final : public Resource<Surface9> {
 public:
  // A surface with pixels of its own.
  Surface(RecordingDevice* device, uint32_t width, uint32_t height, uint32_t format, uint32_t usage, uint32_t pool,
          uint32_t multiSample, uint32_t multiSampleQuality, bool implicit);
  // A level of a texture, which it holds alive.
  Surface(Texture* texture, uint32_t level);

  uint32_t addRef() override;
  uint32_t release() override;
  uint32_t getType() override { return D3DRTYPE_SURFACE; }
  HResult getDesc(SurfaceDesc* out) override;
  HResult lockRect(LockedRect* out, const Rect* rect, uint32_t flags) override;
  HResult unlockRect() override;

  PixelLevel& pixels();
  const SurfaceDesc& desc() const { return desc_; }
  bool implicit() const { return implicit_; }
  // For a surface that is not implicit this is false whatever its count, so it cannot serve as a
  // general test for being in use.
  bool externallyHeld() const { return implicit_ && refs_ > 0; }
  // The device destroys the surfaces it made for itself.
  void destroyImplicit() { delete this; }

 private:
  // Private, so code holding a Surface cannot delete it directly and has to go through release or
  // destroyImplicit.
  ~Surface() override;
  PixelLevel own_;
  Texture* texture_ = nullptr;
  uint32_t level_ = 0;
  SurfaceDesc desc_;
  bool implicit_ = false;
};

class Texture final : public Resource<Texture9> {
 public:
  Texture(RecordingDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
          uint32_t pool);
  uint32_t getType() override { return D3DRTYPE_TEXTURE; }
  uint32_t getLevelCount() override { return static_cast<uint32_t>(levels_.size()); }
  HResult getLevelDesc(uint32_t level, SurfaceDesc* out) override;
  HResult getSurfaceLevel(uint32_t level, Surface9** out) override;
  HResult lockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
  HResult unlockRect(uint32_t level) override;
  HResult addDirtyRect(const Rect* rect) override;

  // Unchecked: i must be below getLevelCount().
  PixelLevel& level(uint32_t i) { return levels_[i]; }
  uint32_t usage() const { return usage_; }
  uint32_t dirtyRects() const { return dirtyRects_; }

 private:
  std::vector<PixelLevel> levels_;
  uint32_t usage_;
  uint32_t dirtyRects_ = 0;
};

// One implementation for vertex and index buffers. Interface and Desc select the type and the
// shape of the description, and LockCall and UnlockCall tell the device which of the calls is
// being made.
template <class Interface, class Desc, DeviceCall LockCall, DeviceCall UnlockCall>
class Buffer final : public Resource<Interface> {
 public:
  Buffer(RecordingDevice* device, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
      : Resource<Interface>(device, pool), bytes_(length), usage_(usage), format_(format) {}

  uint32_t getType() override {
    return std::is_same_v<Interface, VertexBuffer9> ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
  }
  // Hands out a pointer straight into bytes_, so writes land in the buffer at once and unlock has
  // nothing to copy back. Locks may nest: each success raises lockCount_ and needs its own unlock.
  // A lock at offset 16 that passes the range check returns the address of byte 16.
  HResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
    // When enter yields a result, that result is the answer and the buffer stays untouched. It
    // comes before the argument checks, so the device sees calls with bad arguments too.
    if (auto r = this->device_->enter(LockCall)) return *r;
    if (!data || !bufferLockRange(static_cast<uint32_t>(bytes_.size()), offset, size)) return D3DERR_INVALIDCALL;
    // Stores the arguments as the caller passed them, and only after the checks, so a refused lock
    // leaves no record.
    locks_.push_back({offset, size, flags});
    ++lockCount_;
    *data = bytes_.data() + offset;
    return D3D_OK;
  }
  HResult unlock() override {
    if (auto r = this->device_->enter(UnlockCall)) return *r;
    // An unlock without a matching lock is refused, which also keeps the unsigned count from
    // wrapping.
    if (lockCount_ == 0) return D3DERR_INVALIDCALL;
    --lockCount_;
    return D3D_OK;
  }
  HResult getDesc(Desc* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = Desc{};
    out->usage = usage_;
    out->pool = this->pool_;
    out->size = static_cast<uint32_t>(bytes_.size());
    // The branch not taken is discarded at compile time, so an index buffer's description needs no
    // fvf member.
    if constexpr (std::is_same_v<Desc, VertexBufferDesc>) {
      out->fvf = format_;
      out->format = 100;  // vertex data
    } else {
      out->format = format_;
    }
    return D3D_OK;
  }

  // Changing the vector's size through this reference can move the storage and leave pointers from
  // lock dangling.
  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<LockRecord>& locks() const { return locks_; }
  uint32_t format() const { return format_; }
  bool locked() const { return lockCount_ > 0; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t usage_;
  uint32_t format_;  // the vertex format of a vertex buffer, the index format of an index buffer
  uint32_t lockCount_ = 0;
  // Grows by one with each successful lock; unlock removes nothing from it.
  std::vector<LockRecord> locks_;
};

using VertexBuffer =
    Buffer<VertexBuffer9, VertexBufferDesc, DeviceCall::VertexBufferLock, DeviceCall::VertexBufferUnlock>;
using IndexBuffer = Buffer<IndexBuffer9, IndexBufferDesc, DeviceCall::IndexBufferLock, DeviceCall::IndexBufferUnlock>;

class Declaration final : public Child<VertexDeclaration9> {
 public:
  Declaration(RecordingDevice* device, std::vector<VertexElement> elements)
      : Child(device), elements_(std::move(elements)) {}
  HResult getDeclaration(VertexElement* out, uint32_t* count) override;
  const std::vector<VertexElement>& elements() const { return elements_; }

 private:
  std::vector<VertexElement> elements_;  // the end marker included
};

template <class Interface>
class Shader final : public Child<Interface> {
 public:
  // Copies size bytes, so the caller may free its code once the constructor returns. The size is
  // in bytes, and code must be readable for that length.
  Shader(RecordingDevice* device, const void* code, uint32_t size)
      : Child<Interface>(device), code_(static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + size) {}
  const std::vector<uint8_t>& code() const { return code_; }

 private:
  std::vector<uint8_t> code_;
};
using VertexShader = Shader<VertexShader9>;
using PixelShader = Shader<PixelShader9>;

class Query final : public Child<Query9> {
 public:
  Query(RecordingDevice* device, uint32_t type) : Child(device), type_(type) {}
  uint32_t getType() override { return type_; }
  // The same for each query type.
  uint32_t getDataSize() override { return 4; }
  HResult issue(uint32_t flags) override;
  HResult getData(void* data, uint32_t size, uint32_t flags) override;

 private:
  uint32_t type_;
  uint32_t reads_ = 0;
};

}  // namespace platform::d3d9::recording
