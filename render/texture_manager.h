#pragma once
// The texture manager: one reference-counted record per texture name, given
// out as small handles that are never reused. Records read their .tex file
// and load their images on first use; animated ones are stepped each frame.
#include <cstdint>

#include "core/id_array.h"
#include "core/ptr_array.h"
#include "render/renderer_types.h"

namespace core {
class FileStream;
}

namespace render {

struct TextureRecord;

constexpr TextureHandle kNoTexture = -1;
inline constexpr char16_t kDefaultTextureName[] = u"default.tex";

class TextureManager {
 public:
  TextureManager() = default;
  ~TextureManager();
  TextureManager(const TextureManager&) = delete;
  TextureManager& operator=(const TextureManager&) = delete;

  // The record whose stored name equals the name (any letter case) with one
  // more reference, else a new record; -1 when memory runs out. Loads nothing.
  TextureHandle acquireTexture(const char16_t* name, uint8_t environment, int32_t memoryPool);
  // Both emissive colours white, for interface controls.
  TextureHandle acquireFullBrightTexture(const char16_t* name);
  TextureHandle acquireTextureNarrow(const char* name);
  // "default.tex", acquired and loaded by the first call (that reference is the manager's).
  TextureHandle acquireDefaultTexture();
  void createDefaultTexture() { acquireDefaultTexture(); }
  // -1 and the default texture's handle are left alone; otherwise one
  // reference goes and the caller's handle becomes -1.
  void releaseTexture(TextureHandle* handle);
  TextureRecord* textureAt(TextureHandle handle) const;
  // Records holding a device texture made elsewhere; never loaded from files.
  TextureHandle registerGeneratedTexture(const char16_t* prefix, int32_t number, DeviceTextureId texture);
  TextureHandle registerDeviceTexture(const char16_t* name, DeviceTextureId texture);
  void replaceTextureSurface(TextureRecord* record, DeviceTextureId texture);
  void updateAnimatedTextures(float frameTime);
  // Every record is read and loaded again; deviceGone when the device was
  // re-created (its textures are gone already and are not released).
  void reloadAllTextures(bool deviceGone);
  void releaseDefaultTexture();
  void clearTextureManager();
  // Destroys every record still alive, the default texture's too (a test's own manager).
  void destroyAllTextures();

  // The texture list chunk ('MT', version 1): the count and names of the live
  // records; reading checks and skips them.
  bool writeTextureListChunk(core::FileStream* stream);
  bool readTextureListChunk(core::FileStream* stream);
  bool writeTextureName(core::FileStream* stream, const TextureRecord* record);

  // Used by the records' loading.
  void addAnimated(TextureHandle handle) { core::appendToIdArray(animated_, handle); }
  TextureHandle defaultHandle() const { return defaultHandle_; }
  const core::PtrArray<TextureRecord>& records() const { return records_; }
  const core::IdArray& animated() const { return animated_; }

 private:
  TextureHandle newRecord(TextureRecord** out);
  void dropTextureReference(TextureHandle handle);

  TextureHandle defaultHandle_ = -1;
  core::PtrArray<TextureRecord> records_{16};
  core::IdArray animated_{16};
  int32_t handleCounter_ = 0;
};

// The manager every subsystem uses; a test may install its own (null puts the program's back).
TextureManager& gTextureManager();
void installTextureManager(TextureManager* manager);

// The operations of the program's manager.
void createDefaultTexture();
void releaseDefaultTexture();
void clearTextureManager();
// Steps the animated textures by the frame time, once per frame.
void updateAnimatedTextures(float frameTime);
TextureHandle acquireTexture(const char16_t* name, uint8_t environment = 0, int32_t memoryPool = 0);
TextureHandle acquireFullBrightTexture(const char16_t* name);
TextureHandle acquireDefaultTexture();
// Drops one reference; the caller's handle becomes -1 (-1 and the default texture are left alone).
void releaseTexture(TextureHandle* handle);
TextureRecord* textureAt(TextureHandle handle);
// Every texture is read and loaded again; deviceGone when the device was re-created.
void reloadAllTextures(bool deviceGone);
bool bindTextureHandle(TextureHandle handle);
DeviceTextureId currentFrameTextureOf(TextureHandle handle);

}  // namespace render
