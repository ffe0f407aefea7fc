#pragma once
// One texture of the texture manager: what its info file said, the device
// textures of its images and animation frames, and where its animation is.
// The manager makes and releases records; every accessor below loads the
// record's images first.
#include <cstdint>

#include "core/id_array.h"
#include "render/renderer_types.h"

namespace render {

struct TextureRecord {
  TextureHandle handle = -1;
  uint32_t references = 1;
  // Flags.
  uint8_t emissive = 0;
  uint8_t generated = 0;  // made in memory (font atlases): never loaded from files
  uint8_t wrapped = 0;    // a device texture handed in by name
  uint8_t plainLayer = 0;
  uint8_t interface = 0;
  uint8_t terrain = 0;
  uint8_t environment = 0;
  uint8_t downsampleNormalMap = 1;
  uint8_t largeNormalMap = 0;
  uint8_t precomputedNormalMap = 0;
  int32_t shaderKind = 0;
  int32_t frameCounts[3] = {0, 0, 0};  // image, normal map, gloss map
  float animationCycle = 1.0f;
  float frameTimes[3] = {0.0f, 0.0f, 0.0f};
  float animationTime = 0.0f;
  int32_t currentFrames[3] = {0, 0, 0};
  int32_t surfaceType = -1;
  int32_t pixelFormatCode = 0;
  int32_t memoryPoolCode = 0;
  core::IdArray frameLists[3] = {core::IdArray(16), core::IdArray(16), core::IdArray(16)};
  uint8_t squareCells = 0;
  int32_t alphaMode = 1;     // 1 none, 2 test, 3 blend, 4 add, 5 fire, 8 add2
  char16_t* name = nullptr;  // owned
  DeviceTextureId imageTexture = -1;
  DeviceTextureId normalTexture = -1;
  DeviceTextureId dirtTexture = -1;
  DeviceTextureId glossTexture = -1;
  int32_t dirtCellsAcross = 1, dirtCellsDown = 1;
  int32_t dirtSnapU = 1, dirtSnapV = 1;
  float dirtMetersU = 1.0f, dirtMetersV = 1.0f;
  float averageColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float cornerShade[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float metersU = 1.0f, metersV = 1.0f;
  int32_t cellsAcross = 1, cellsDown = 1;
  int32_t snapU = 0, snapV = 0;
  float phongExponent = 1.0f;
  float phongCoefficient = 0.1f;
  float emissiveColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float hdrEmissiveColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float emissiveSourceRadius = 0.1524f;
  float hdrIntensity = 0.0f;
  uint8_t doNotFlip = 1;
  uint8_t doNotRotate = 0;
  uint8_t noRandomTone = 0;
  uint8_t imagesLoaded = 0;
  uint8_t wangTileAtlas = 0;
  int32_t alphaBits = 0, bitsPerPixel = 0, mipLevels = 0;
  uint32_t imageWidth = 0, imageHeight = 0;
  uint32_t normalMapWidth = 0, normalMapHeight = 0;
  float normalMapAmplitude = 10.0f;
  float wValue = 0.0f;
  float reflectivity = 0.0f;
  // Set when the image could not be loaded; cleared by a reload, the only retry.
  uint8_t loadFailed = 0;

  TextureRecord() = default;
  TextureRecord(const TextureRecord&) = delete;
  TextureRecord& operator=(const TextureRecord&) = delete;
  ~TextureRecord() { delete[] name; }
};

// Reads the .tex file and loads the images of a named record that has no
// image yet (generated and wrapped records never load).
void ensureTextureLoaded(TextureRecord* record);
// Advances the animation time by the frame time and picks each kind's frame.
void stepTextureAnimation(TextureRecord* record, float frameTime);

// Accessors; each loads the record first. Colours are four floats (RGBA).
const float* textureAverageColor(TextureRecord* record);
const float* textureCornerShade(TextureRecord* record);
int32_t textureAlphaMode(TextureRecord* record);
float textureUMeters(TextureRecord* record);
float textureVMeters(TextureRecord* record);
int32_t textureUPack(TextureRecord* record);
int32_t textureVPack(TextureRecord* record);
int32_t textureUSnap(TextureRecord* record);
int32_t textureVSnap(TextureRecord* record);
float dirtUMeters(TextureRecord* record);
float dirtVMeters(TextureRecord* record);
int32_t dirtUSnap(TextureRecord* record);
int32_t dirtVSnap(TextureRecord* record);
// The device texture to draw now: the image when it has no frames, else the
// current image frame's entry, or the image when that frame is not listed.
DeviceTextureId currentFrameTexture(TextureRecord* record);
DeviceTextureId currentNormalTexture(TextureRecord* record);
// -1 for interface and plain-layer textures.
DeviceTextureId currentGlossTexture(TextureRecord* record);
// Always -1: no dirt layer is loaded.
DeviceTextureId dirtTexture(TextureRecord* record);
// The HDR emissive colour under lighting models 1 and 2, else the emissive colour.
const float* textureEmissiveColor(TextureRecord* record);
// Binds through the renderer; false when that fails or there is no renderer.
bool bindTextureRecord(TextureRecord* record);

}  // namespace render
