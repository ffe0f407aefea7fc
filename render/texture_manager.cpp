/*
 * Keeps texture records in an array indexed by handle and turns them into device textures on
 * demand. Acquiring a name only creates or shares a record; ensureTextureLoaded later parses its
 * info file, loads the image and its frames, and puts animated records on a list that
 * updateAnimatedTextures walks. When the last reference goes, the slot is emptied and the record's
 * device textures are released with it. Handles start at 1 and emptied slots are not filled again,
 * so loops over records_ must skip nulls. The free functions at the end forward to the installed
 * manager, or to a built-in one.
 */
#include "render/texture_manager.h"

#include <new>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "platform/system/utf8.h"
#include "render/renderer_base.h"
#include "render/texture_info.h"
#include "render/texture_record.h"

namespace render {

namespace {

// 'M' is 0x4D and 'T' is 0x54, so the id is 0x544D with 'M' in the low byte.
constexpr uint16_t kTextureListChunkId = static_cast<uint16_t>('M' | ('T' << 8));
// Longest name the reader accepts, in 16-bit units; 1023 units take 2046 bytes.
constexpr uint32_t kMaxChunkNameUnits = 1023;

// Not owned; while null, gTextureManager answers with its built-in manager.
TextureManager* gInstalled = nullptr;

// The copy includes the terminator and belongs to the caller; a record frees its name with
// delete[]. Null when memory runs out.
char16_t* copyName(const char16_t* text) {
  const size_t n = core::textLength(text);
  auto* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  for (size_t i = 0; i <= n; ++i) copy[i] = text[i];
  return copy;
}

// Names ending ".tex" are kept; any other is cut to its file-name part and
// given ".tex", so "textures\\brick.dds" is stored as "brick.tex".
void initTextureRecord(TextureRecord* record, const char16_t* name, uint8_t environment) {
  record->environment = environment;
  // The record stays unnamed, and ensureTextureLoaded skips unnamed records.
  if (!name || !*name) return;
  char16_t base[core::kPathSize], extension[core::kPathSize];
  core::splitPath(name, nullptr, 0, base, core::kPathSize, extension, core::kPathSize);
  if (core::equalNoCase(extension, u".tex")) {
    record->name = copyName(name);
    return;
  }
  char16_t stored[core::kPathSize];
  core::formatString(stored, core::kPathSize, u"%s.tex", base);
  record->name = copyName(stored);
}

// A null name finds an unnamed record, but an empty name matches nothing, so acquiring "" makes a
// new record each time.
bool textureNameMatches(const TextureRecord* record, const char16_t* name) {
  if (!name) return record->name == nullptr;
  if (!*name || !record->name) return false;
  return core::equalNoCase(record->name, name);
}

// An id of -1 means no texture. Without a renderer there is nobody to release it, so the id is
// only forgotten.
void releaseDevice(DeviceTextureId* id) {
  if (*id == -1) return;
  if (gRenderer) {
    gRenderer->releaseDeviceTexture(id);
  } else {
    *id = -1;
  }
}

// Frame entries 1 and up: entry 0 is one of the record's own ids.
void releaseFrames(core::IdArray& frames) {
  for (uint32_t i = 1; i < frames.count; ++i) releaseDevice(&frames.items[i]);
}

void logLine(const char16_t* format, const char16_t* text) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(format, text);
}

// Gives the file name without folder or extension, or an empty string for a null reference; the
// frame file names are built from it.
void fileBase(const core::DataFileRef* ref, char16_t* base) {
  base[0] = 0;
  if (ref) core::splitPath(ref->name, nullptr, 0, base, core::kPathSize, nullptr, 0);
}

void releaseRef(core::DataFileRef** ref) {
  if (*ref) (*ref)->releaseDataFileRef();
  *ref = nullptr;
}

// Parsing must come first: the cell counts, pool, format and frame counts read below are taken
// from the record after the info file has filled it. A failed image does not stop the frame lists
// from being built.
void loadTextureImages(TextureRecord* record) {
  TextureInfoFiles files;
  int32_t alphaBits = 0, mipLevels = 0, bitsPerPixel = 0;
  parseTextureInfo(record, &alphaBits, &mipLevels, &bitsPerPixel, &files);
  record->alphaBits = alphaBits;
  record->mipLevels = mipLevels;
  record->bitsPerPixel = bitsPerPixel;
  RendererBase* renderer = gRenderer;
  auto& fileSystem = core::gGameFileSystem();
  const bool environment = record->environment != 0;
  const uint32_t cellsAcross = static_cast<uint32_t>(record->cellsAcross);
  const uint32_t cellsDown = static_cast<uint32_t>(record->cellsDown);
  const uint32_t pool = static_cast<uint32_t>(record->memoryPoolCode);
  const uint32_t formatCode = static_cast<uint32_t>(record->pixelFormatCode);

  char16_t base[core::kPathSize];
  // Taken before the load, which receives the address of the reference; the frame names below
  // still need this base.
  fileBase(files.image, base);
  if (renderer) {
    record->imageTexture =
        renderer->loadDeviceTexture(&files.image, static_cast<uint32_t>(mipLevels), cellsAcross, cellsDown,
                                    &record->squareCells, record->averageColour, u"default.dds", environment,
                                    &record->imageWidth, &record->imageHeight, pool, formatCode);
  }
  // The id also stays -1 when there is no renderer, so such a record is marked as failed too.
  if (record->imageTexture == -1) {
    logLine(u"error - failed to load texture '%s'", record->name);
    record->loadFailed = 1;
  }
  // No dirt image is loaded here, but the reference is owned by this function and must still be
  // given back.
  releaseRef(&files.dirt);

  core::IdArray& images = record->frameLists[0];
  images.count = 0;
  // Image frames are numbered from 1 with three digits. With base "water" and n = 3, the list
  // holds the main image, then water001.dds to water003.dds, and the count becomes 4.
  if (const int32_t n = record->frameCounts[0]; n != 0) {
    core::appendToIdArray(images, record->imageTexture);
    for (int32_t i = 1; i <= n && renderer; ++i) {
      char16_t frameName[core::kPathSize];
      core::formatString(frameName, core::kPathSize, u"%s%3.3ld.dds", base, i);
      core::DataFileRef* frame = fileSystem.findTextureFile(frameName, environment);
      // A reference comes back even for a missing file, so source decides whether to load, and the
      // reference is released either way.
      if (frame->source != core::kDataFileMissing) {
        // Size and squareness of a frame go to locals, so the record keeps those of its main
        // image.
        uint8_t square = 0;
        uint32_t w = 0, h = 0;
        const DeviceTextureId id =
            renderer->loadDeviceTexture(&frame, static_cast<uint32_t>(mipLevels), cellsAcross, cellsDown, &square,
                                        nullptr, u"default.dds", environment, &w, &h, pool, formatCode);
        core::appendToIdArray(images, id);
      }
      releaseRef(&frame);
    }
    // Entry 0 is counted too. Missing files leave the list shorter than this count, which is why
    // currentFrameTexture checks the list's length.
    record->frameCounts[0] = n + 1;
  }
  releaseRef(&files.image);

  core::IdArray& normals = record->frameLists[1];
  normals.count = 0;
  fileBase(files.normalMap, base);
  // Normal map frames are numbered from 0 with two digits, unlike image frames. With n = 2, files
  // 00 and 01 become entries 1 and 2, behind the record's own id in entry 0.
  if (const int32_t n = record->frameCounts[1]; n != 0) {
    core::appendToIdArray(normals, record->normalTexture);
    for (int32_t i = 0; i < n && renderer; ++i) {
      char16_t frameName[core::kPathSize];
      core::formatString(frameName, core::kPathSize, u"%s%2.2ld.dds", base, i);
      core::DataFileRef* frame = fileSystem.findTextureFile(frameName, environment);
      if (frame->source != core::kDataFileMissing) {
        // Unlike image frames, these write their size into the record, so the last one loaded
        // decides normalMapWidth and normalMapHeight.
        core::appendToIdArray(
            normals, renderer->loadDeviceTextureArgb(frame, u"default_height.bmp", record->normalMapAmplitude,
                                                     environment, &record->normalMapWidth, &record->normalMapHeight,
                                                     record->downsampleNormalMap, record->largeNormalMap,
                                                     record->precomputedNormalMap));
      }
      releaseRef(&frame);
    }
    record->frameCounts[1] = n + 1;
  }
  releaseRef(&files.normalMap);

  core::IdArray& glosses = record->frameLists[2];
  glosses.count = 0;
  fileBase(files.gloss, base);
  // Numbered like the normal map frames, but loaded through the same call as the images, with the
  // sizes thrown away.
  if (const int32_t n = record->frameCounts[2]; n != 0) {
    core::appendToIdArray(glosses, record->glossTexture);
    for (int32_t i = 0; i < n && renderer; ++i) {
      char16_t frameName[core::kPathSize];
      core::formatString(frameName, core::kPathSize, u"%s%2.2ld.dds", base, i);
      core::DataFileRef* frame = fileSystem.findTextureFile(frameName, environment);
      if (frame->source != core::kDataFileMissing) {
        uint8_t square = 0;
        uint32_t w = 0, h = 0;
        core::appendToIdArray(glosses, renderer->loadDeviceTexture(
                                           &frame, static_cast<uint32_t>(mipLevels), cellsAcross, cellsDown, &square,
                                           nullptr, u"default.dds", environment, &w, &h, pool, formatCode));
      }
      releaseRef(&frame);
    }
    record->frameCounts[2] = n + 1;
  }
  releaseRef(&files.gloss);
  // Set even when the image failed; loadFailed tells the two outcomes apart.
  record->imagesLoaded = 1;
}

// The caller must already have emptied the record's slot in records_. Entry 0 of a frame list
// repeats an id of the record, so releaseFrames leaves it out and it is not released twice.
void destroyRecord(TextureRecord* record) {
  releaseDevice(&record->imageTexture);
  releaseDevice(&record->dirtTexture);
  releaseDevice(&record->glossTexture);
  releaseDevice(&record->normalTexture);
  for (core::IdArray& frames : record->frameLists) {
    releaseFrames(frames);
    core::freeArrayStorage(frames);
  }
  delete record;
}

// Generated and wrapped records have no file to be read from, so they keep their present texture.
void reloadTextureRecord(TextureRecord* record, bool deviceGone) {
  if (record->generated || record->wrapped) return;
  // ensureTextureLoaded multiplies these colours in place, so without the reset a second load
  // could scale values that were already scaled.
  for (float* colour : {record->emissiveColour, record->hdrEmissiveColour}) {
    colour[0] = colour[1] = colour[2] = 0.0f;
    colour[3] = 1.0f;
  }
  // The old ids mean nothing to a re-created device, so they are dropped without a release call.
  if (deviceGone) {
    record->imageTexture = record->normalTexture = record->dirtTexture = record->glossTexture = -1;
  } else {
    releaseDevice(&record->imageTexture);
    releaseDevice(&record->normalTexture);
    releaseDevice(&record->dirtTexture);
    releaseDevice(&record->glossTexture);
    for (core::IdArray& frames : record->frameLists) releaseFrames(frames);
  }
  // Must follow releaseFrames, which uses the count to find the ids.
  for (core::IdArray& frames : record->frameLists) frames.count = 0;
  // A reload is the one retry of a texture whose image could not be loaded.
  record->loadFailed = 0;
  // Loads only a record whose image id is -1, which is why the ids were given up first.
  ensureTextureLoaded(record);
}

}  // namespace

// ---------------------------------------------------------------- records

void ensureTextureLoaded(TextureRecord* record) {
  // A valid image id is the sign that loading is done, so repeated calls return here at little
  // cost.
  if (!record || record->generated || record->wrapped || record->imageTexture != -1 || !record->name) return;
  // A failed load is not tried again on every use (each try re-reads the
  // .tex file and logs its error); reloadAllTextures tries once more.
  if (record->loadFailed) return;
  loadTextureImages(record);
  bool animated = false;
  // Runs after loading because loadTextureImages raises the counts by one. A cycle of 2 seconds
  // with 3 extra image files gives 4 entries of 0.5 seconds each.
  for (int kind = 0; kind < 3; ++kind) {
    if (record->frameCounts[kind] != 0) {
      record->frameTimes[kind] = record->animationCycle / static_cast<float>(record->frameCounts[kind]);
      animated = true;
    }
  }
  if (animated) {
    // Once only: a reloaded record is already in the list.
    TextureManager& manager = gTextureManager();
    // The handle goes to the manager that is current now, so a record must be loaded while its own
    // manager is the installed one.
    bool listed = false;
    for (uint32_t i = 0; i < manager.animated().count; ++i) listed |= manager.animated().items[i] == record->handle;
    if (!listed) manager.addAnimated(record->handle);
  }
  record->emissiveColour[3] = 1.0f;
  record->hdrEmissiveColour[3] = 1.0f;
  // 12.566371 is 4 pi, so k is one over the surface of a sphere with the source radius. At the
  // default radius of 0.1524 the sphere's surface is about 0.292 and k about 3.43, so a colour
  // value of 1 becomes about 136. The HDR colour is also scaled by hdrIntensity, and turns black
  // when that is 0.
  const float r = record->emissiveSourceRadius;
  const float k = 1.0f / (12.566371f * r * r);
  for (int i = 0; i < 3; ++i) {
    record->emissiveColour[i] *= 39.78f * k;
    record->hdrEmissiveColour[i] *= 39.78f * k * record->hdrIntensity;
  }
}

// A record without frames returns before its clock is touched. Time wraps by subtracting whole
// cycles, so the remainder carries over and the animation does not drift.
void stepTextureAnimation(TextureRecord* record, float frameTime) {
  ensureTextureLoaded(record);
  if (record->frameCounts[0] == 0 && record->frameCounts[1] == 0 && record->frameCounts[2] == 0) return;
  record->animationTime += frameTime;
  // A cycle of zero or less would keep the loop from ending.
  if (record->animationCycle > 0.0f) {
    while (record->animationTime >= record->animationCycle) record->animationTime -= record->animationCycle;
  }
  if (record->animationTime < 0.0f) record->animationTime = 0.0f;
  for (int kind = 0; kind < 3; ++kind) {
    const int32_t count = record->frameCounts[kind];
    if (count == 0 || record->frameTimes[kind] <= 0.0f) continue;
    // Rounds to the nearest frame. With 4 frames of 0.25 seconds, time 0.4 gives 2.1 and so frame
    // 2; time 0.9 gives 4.1, which is held at the last frame, 3.
    int32_t frame = static_cast<int32_t>(record->animationTime / record->frameTimes[kind] + 0.5f);
    if (frame >= count) frame = count - 1;
    record->currentFrames[kind] = frame;
  }
}

// ---------------------------------------------------------------- manager

// Records still held at exit are freed without calls to the renderer, which
// may be gone by then and owns the device textures anyway.
TextureManager::~TextureManager() {
  for (uint32_t i = 0; i < records_.count; ++i) delete records_.items[i];
  clearTextureManager();
}

// The handle is used up even when memory runs out, so a number is not given out twice. On failure
// *out is null, which callers test instead of the handle.
TextureHandle TextureManager::newRecord(TextureRecord** out) {
  const TextureHandle handle = ++handleCounter_;
  auto* record = new (std::nothrow) TextureRecord();
  *out = record;
  if (!record) return -1;
  record->handle = handle;
  if (!core::setPtrArrayAt(records_, static_cast<uint32_t>(handle), record)) {
    delete record;
    *out = nullptr;
    return -1;
  }
  return handle;
}

// The name is compared as given, before initTextureRecord changes it. A match keeps the
// environment flag and memory pool it was created with; the arguments count only for a new record.
TextureHandle TextureManager::acquireTexture(const char16_t* name, uint8_t environment, int32_t memoryPool) {
  for (uint32_t i = 0; i < records_.count; ++i) {
    TextureRecord* record = records_.items[i];
    if (record && textureNameMatches(record, name)) {
      ++record->references;
      return record->handle;
    }
  }
  TextureRecord* record = nullptr;
  const TextureHandle handle = newRecord(&record);
  if (!record) return -1;
  record->memoryPoolCode = memoryPool;
  initTextureRecord(record, name, environment);
  return handle;
}

// The colours are set on the shared record, so other holders of the same texture see them too.
TextureHandle TextureManager::acquireFullBrightTexture(const char16_t* name) {
  const TextureHandle handle = acquireTexture(name, 0, 0);
  TextureRecord* record = textureAt(handle);
  if (!record) return -1;
  for (int i = 0; i < 4; ++i) record->emissiveColour[i] = record->hdrEmissiveColour[i] = 1.0f;
  return handle;
}

TextureHandle TextureManager::acquireTextureNarrow(const char* name) {
  char16_t wide[core::kPathSize];
  core::narrowToWide(wide, name ? name : "", core::kPathSize);
  // A null name is passed on as null rather than as empty text, because the two match differently.
  return acquireTexture(name ? wide : nullptr, 0, 0);
}

// The handle is remembered only if a record was made; after a failure it stays -1 and the next
// call tries again.
TextureHandle TextureManager::acquireDefaultTexture() {
  if (defaultHandle_ == -1) {
    defaultHandle_ = acquireTexture(kDefaultTextureName, 0, 0);
    TextureRecord* record = textureAt(defaultHandle_);
    if (!record) return -1;
    ensureTextureLoaded(record);
    return defaultHandle_;
  }
  TextureRecord* record = textureAt(defaultHandle_);
  if (!record) return -1;
  ++record->references;
  return defaultHandle_;
}

// The slot and the animation list are cleared before the record is destroyed, so neither keeps a
// pointer or handle to it.
void TextureManager::dropTextureReference(TextureHandle handle) {
  TextureRecord* record = textureAt(handle);
  if (!record || record->references == 0) return;
  if (--record->references != 0) return;
  records_.items[handle] = nullptr;
  core::removeIdArrayValue(animated_, handle);
  destroyRecord(record);
}

void TextureManager::releaseTexture(TextureHandle* handle) {
  // References to the default texture therefore only grow; releaseDefaultTexture destroys it
  // whatever the count.
  if (!handle || *handle == -1 || *handle == defaultHandle_) return;
  dropTextureReference(*handle);
  *handle = -1;
}

TextureRecord* TextureManager::textureAt(TextureHandle handle) const {
  // Must precede the cast, which would turn -1 into a huge index.
  if (handle < 0) return nullptr;
  return core::ptrArrayAt(records_, static_cast<uint32_t>(handle));
}

// The prefix and number form the name, so "font" and 3 give "font3". The record takes over the
// device texture and releases it when its last reference goes.
TextureHandle TextureManager::registerGeneratedTexture(const char16_t* prefix, int32_t number,
                                                       DeviceTextureId texture) {
  TextureRecord* record = nullptr;
  const TextureHandle handle = newRecord(&record);
  if (!record) return -1;
  char16_t name[core::kPathSize];
  core::formatString(name, core::kPathSize, u"%s%ld", prefix ? prefix : u"", number);
  record->name = copyName(name);
  record->imageTexture = texture;
  record->generated = 1;
  record->alphaMode = 3;
  record->surfaceType = 7;
  return handle;
}

// Ownership passes as for generated textures. A null name leaves the record unnamed, where a null
// acquireTexture can find it.
TextureHandle TextureManager::registerDeviceTexture(const char16_t* name, DeviceTextureId texture) {
  TextureRecord* record = nullptr;
  const TextureHandle handle = newRecord(&record);
  if (!record) return -1;
  if (name) record->name = copyName(name);
  record->imageTexture = texture;
  record->wrapped = 1;
  record->alphaMode = 3;
  record->surfaceType = 7;
  return handle;
}

// The old texture is released first, and the new id then belongs to the record.
void TextureManager::replaceTextureSurface(TextureRecord* record, DeviceTextureId texture) {
  if (!record) return;
  releaseDevice(&record->imageTexture);
  record->imageTexture = texture;
}

void TextureManager::updateAnimatedTextures(float frameTime) {
  for (uint32_t i = 0; i < animated_.count; ++i) {
    if (TextureRecord* record = textureAt(animated_.items[i])) stepTextureAnimation(record, frameTime);
  }
}

void TextureManager::reloadAllTextures(bool deviceGone) {
  for (uint32_t i = 0; i < records_.count; ++i) {
    if (TextureRecord* record = records_.items[i]) reloadTextureRecord(record, deviceGone);
  }
}

// Handles still held elsewhere afterwards point at an empty slot. Resetting defaultHandle_ lets a
// later acquireDefaultTexture create and load a new one.
void TextureManager::releaseDefaultTexture() {
  TextureRecord* record = textureAt(defaultHandle_);
  if (!record) {
    defaultHandle_ = -1;
    return;
  }
  records_.items[defaultHandle_] = nullptr;
  core::removeIdArrayValue(animated_, defaultHandle_);
  defaultHandle_ = -1;
  destroyRecord(record);
}

// The handle counter is not reset, so handles from before do not come to mean new textures.
void TextureManager::destroyAllTextures() {
  for (uint32_t i = 0; i < records_.count; ++i) {
    if (TextureRecord* record = records_.items[i]) {
      records_.items[i] = nullptr;
      destroyRecord(record);
    }
  }
  defaultHandle_ = -1;
  animated_.count = 0;
}

// Frees the arrays but not the records they point to; the destructor deletes those first.
void TextureManager::clearTextureManager() {
  core::freeArrayStorage(records_);
  core::freeArrayStorage(animated_);
}

bool TextureManager::writeTextureListChunk(core::FileStream* stream) {
  if (!stream || !stream->beginFileChunk(kTextureListChunkId, 1)) return false;
  uint32_t live = 0;
  // Counted beforehand because the count is written ahead of the names and must leave out empty
  // slots.
  for (uint32_t i = 0; i < records_.count; ++i) live += records_.items[i] != nullptr;
  bool ok = stream->writeFileStreamU32(live);
  for (uint32_t i = 0; i < records_.count && ok; ++i) {
    if (const TextureRecord* record = records_.items[i]) ok = writeTextureName(stream, record);
  }
  // The chunk is closed even after a failed write, hence endFileChunk stands before ok.
  return stream->endFileChunk(kTextureListChunkId) && ok;
}

// The names are read and dropped: the live records are not the file's to
// change. Nothing is read past the chunk's end, and the stream is left there.
bool TextureManager::readTextureListChunk(core::FileStream* stream) {
  if (!stream) return false;
  uint16_t id = 0, version = 0;
  uint32_t end = 0, count = 0;
  const uint32_t start = stream->fileStreamTell();
  if (!stream->readFileChunkHeader(&id, &version, &end) || id != kTextureListChunkId || version > 1) return false;
  // Rejects an end that lies before the 8 bytes of id, version and 32-bit field.
  if (end < start + 8) return false;
  // Summed in 64 bits so that a large length cannot wrap around and seem to fit.
  const auto fits = [&](uint64_t bytes) { return stream->fileStreamTell() + bytes <= end; };
  // A chunk with no count holds no names.
  if (fits(4)) {
    if (!stream->readFileStreamU32(&count)) return false;
    // Nothing is allocated from count; an overlarge one fails at the first name that does not fit.
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t length = 0;
      if (!fits(4) || !stream->readFileStreamU32(&length) || length > kMaxChunkNameUnits) return false;
      if (!fits(uint64_t{length} * 2)) return false;
      for (uint32_t u = 0; u < length; ++u) {
        uint16_t unit = 0;
        if (!stream->readFileStreamU16(&unit)) return false;
      }
    }
  }
  // Bytes left after the last name are skipped by seeking to the chunk's end.
  return stream->fileStreamTell() == end || stream->seekFileStreamTo(end);
}

// Stores the length in 16-bit units, then the units without a terminator. "brick.tex" takes 4 + 18
// = 22 bytes; an unnamed record is written with length 0.
bool TextureManager::writeTextureName(core::FileStream* stream, const TextureRecord* record) {
  if (!stream || !record) return false;
  const char16_t* name = record->name ? record->name : u"";
  const uint32_t length = static_cast<uint32_t>(core::textLength(name));
  bool ok = stream->writeFileStreamU32(length);
  for (uint32_t i = 0; i < length && ok; ++i) ok = stream->writeFileStreamU16(name[i]);
  return ok;
}

// The built-in manager is constructed on the first call, even if another is installed.
TextureManager& gTextureManager() {
  static TextureManager manager;
  return gInstalled ? *gInstalled : manager;
}

// The caller keeps ownership and must install null or another manager before destroying this one.
void installTextureManager(TextureManager* manager) { gInstalled = manager; }

// ---------------------------------------------------------------- the program's manager

void createDefaultTexture() { gTextureManager().createDefaultTexture(); }
void releaseDefaultTexture() { gTextureManager().releaseDefaultTexture(); }
void clearTextureManager() { gTextureManager().clearTextureManager(); }

void updateAnimatedTextures(float frameTime) {
  core::recordCallf("updateAnimatedTextures %g", frameTime);
  gTextureManager().updateAnimatedTextures(frameTime);
}

TextureHandle acquireTexture(const char16_t* name, uint8_t environment, int32_t memoryPool) {
  const TextureHandle handle = gTextureManager().acquireTexture(name, environment, memoryPool);
  // Recorded after the call so that the resulting handle can be included.
  core::recordCallf("acquireTexture %s %d", platform::utf16ToUtf8(name ? name : u"").c_str(), handle);
  return handle;
}

TextureHandle acquireFullBrightTexture(const char16_t* name) {
  return gTextureManager().acquireFullBrightTexture(name);
}
TextureHandle acquireDefaultTexture() { return gTextureManager().acquireDefaultTexture(); }

void releaseTexture(TextureHandle* handle) {
  if (!handle || *handle == kNoTexture) return;
  // Recorded before the release, which overwrites the handle with -1.
  core::recordCallf("releaseTexture %d", *handle);
  gTextureManager().releaseTexture(handle);
}

TextureRecord* textureAt(TextureHandle handle) { return gTextureManager().textureAt(handle); }

void reloadAllTextures(bool deviceGone) {
  core::recordCallf("reloadAllTextures %d", deviceGone ? 1 : 0);
  gTextureManager().reloadAllTextures(deviceGone);
}

// False for a handle without a record, as well as when binding fails.
bool bindTextureHandle(TextureHandle handle) {
  TextureRecord* record = textureAt(handle);
  return record && bindTextureRecord(record);
}

DeviceTextureId currentFrameTextureOf(TextureHandle handle) {
  TextureRecord* record = textureAt(handle);
  return record ? currentFrameTexture(record) : -1;
}

}  // namespace render
