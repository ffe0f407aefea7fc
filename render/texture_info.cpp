/*
 * Reads a material's text file and turns its key and value lines into settings on a texture
 * record, references to the image files it names, and the storage figures handed back through
 * pointers. parseTextureInfo drives it: it opens the file or the default one, tests each key in
 * one long chain, and replaces values out of range with fixed ones. For most keys a repeated line
 * overrides the earlier one. Interface textures get their final storage and alpha settings after
 * the last line. The numbers stored here are the ones the drawing code switches on, such as the
 * alpha mode in bindTexture.
 */
#include "render/texture_info.h"

#include <algorithm>
#include <cfloat>

#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "render/info_file_lines.h"
#include "render/texture_record.h"

namespace render {

namespace {

// Letters compared without regard to case over the first n units of the word.
bool startsWithNoCase(const char16_t* text, const char16_t* word, size_t n) {
  // A text shorter than the word fails at its terminator, while letters after the first n are
  // ignored: "blending" still matches "blend".
  for (size_t i = 0; i < n; ++i) {
    char16_t a = text[i], b = word[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
    // Both ended together before n units, which counts as a match and stops reading past the
    // terminators.
    if (!a) return true;
  }
  return true;
}

// The position is the stored surfaceType. parseTextureInfo tests 7, 8, 10 and 14 by number and
// loops to 16, so new words belong at the end and the loop bound must follow.
constexpr const char16_t* kSurfaceTypes[] = {u"stone",   u"dirt",    u"wood",  u"metal",      u"water",    u"leather",
                                             u"ceramic", u"UI",      u"sky",   u"animalHide", u"particle", u"cloth",
                                             u"glass",   u"foliage", u"decal", u"unlit"};
struct ShaderWord {
  const char16_t* word;
  int32_t kind;
};
// The kinds are written out because they skip 5 and 6; position in this table means nothing.
constexpr ShaderWord kShaderKinds[] = {{u"standard", 0}, {u"sky", 1},         {u"player", 2},      {u"metal", 3},
                                       {u"lava", 4},     {u"doubleSided", 7}, {u"stainedGlass", 8}};

core::DataFileRef* findTexture(const char16_t* name, bool environment) {
  return core::gGameFileSystem().findTextureFile(name, environment);
}

// The slot takes over the new reference and gives up the old one, so a key that appears twice does
// not leak the first file. Slots must hold null or a live reference beforehand.
void replaceRef(core::DataFileRef** slot, core::DataFileRef* ref) {
  if (*slot) (*slot)->releaseDataFileRef();
  *slot = ref;
}

// The normal map's file, or the same name ending ".DDS" when it is missing.
core::DataFileRef* findNormalMap(const char16_t* value, bool environment) {
  core::DataFileRef* ref = findTexture(value, environment);
  if (ref->source != core::kDataFileMissing) return ref;
  // The failed lookup still returned a reference, which has to be given back before another is
  // fetched.
  ref->releaseDataFileRef();
  char16_t other[core::kPathSize];
  core::copyText(other, core::kPathSize, value);
  // kPathSize serves as "no dot found", since no index within the buffer can reach it.
  size_t dot = core::kPathSize;
  for (size_t i = 0; other[i]; ++i) {
    // Runs on to the last dot, so "rock.n.tga" is cut to "rock.n" and becomes "rock.n.DDS".
    if (other[i] == u'.') dot = i;
  }
  if (dot != core::kPathSize) {
    other[dot] = 0;
    char16_t withExtension[core::kPathSize];
    // The limit is four units short of the buffer to leave room for the extension added below.
    core::copyText(withExtension, core::kPathSize - 4, other);
    size_t n = core::textLength(withExtension);
    for (const char16_t* e = u".DDS"; *e; ++e) withExtension[n++] = *e;
    withExtension[n] = 0;
    return findTexture(withExtension, environment);
  }
  // Without an extension to swap, the same name is looked up again, because the first reference
  // has been released and the caller expects one.
  return findTexture(value, environment);
}

void readRgb(const char16_t* value, float* rgba) { infoColour(value, rgba); }

}  // namespace

// Returns true on each path, even when neither file could be opened, so the result does not tell
// whether settings were read. bitsPerPixel is written only by a bpp line and the record's other
// fields only by their own lines, so the caller must put defaults in place first.
bool parseTextureInfo(TextureRecord* record, int32_t* alphaBits, int32_t* mipLevels, int32_t* bitsPerPixel,
                      TextureInfoFiles* files) {
  using core::showErrorBox;
  // 0 marks the mode as not yet named, which lets an alphabits line below fill it in.
  record->alphaMode = 0;
  *alphaBits = 0;
  *mipLevels = 0;
  const char16_t* name = record->name ? record->name : u"";
  const bool environment = record->environment != 0;
  auto& fileSystem = core::gGameFileSystem();
  core::FileStream* stream = fileSystem.openMaterialFile(name);
  if (!stream) {
    // Reported, but the texture still gets the settings of default.tex. Later messages go on using
    // the requested name.
    showErrorBox(u"Can't find texture info <%s> - using default instead", name);
    stream = fileSystem.openMaterialFile(u"default.tex");
  }
  if (!stream) return true;

  InfoFileLines lines(stream);
  while (lines.next()) {
    const char16_t* key = nullptr;
    const char16_t* value = nullptr;
    if (!lines.split(&key, &value)) {
      showErrorBox(u"Error - malformed config entry <%s> in <%s>", lines.line(), name);
      // A malformed line is skipped and the rest of the file still counts.
      continue;
    }
    auto is = [key](const char16_t* known) { return core::equalNoCase(key, known); };
    if (is(u"texture")) {
      replaceRef(&files->image, findTexture(value, environment));
    } else if (is(u"normalmap")) {
      replaceRef(&files->normalMap, findNormalMap(value, environment));
    } else if (is(u"miplevels")) {
      // Negative counts become 0, while 0 itself becomes 1; larger values pass unchanged.
      const int32_t v = infoInt(value);
      *mipLevels = v < 0 ? 0 : (v == 0 ? 1 : v);
    } else if (is(u"alphabits")) {
      int32_t v = infoInt(value);
      if (v != 0 && v != 1 && v != 4 && v != 8) {
        showErrorBox(u"Invalid number of alpha bits in %s", name);
        v = 0;
      }
      *alphaBits = v;
      // Derives a mode from the bit count only if none is set: 0 bits gives 1, 1 bit gives 2, 4 or
      // 8 bits give 3. An explicit alphaMode line therefore wins whether it comes before or after
      // this one.
      if (record->alphaMode == 0) record->alphaMode = v == 0 ? 1 : (v == 1 ? 2 : 3);
    } else if (is(u"bpp")) {
      int32_t v = infoInt(value);
      if (v != 16 && v != 32) {
        showErrorBox(u"Invalid bpp in %s", name);
        v = 32;
      }
      *bitsPerPixel = v;
    } else if (is(u"umeters")) {
      record->metersU = infoFloat(value);
    } else if (is(u"vmeters")) {
      record->metersV = infoFloat(value);
    } else if (is(u"upack")) {
      // At least one cell, which randomAtlasCell treats as the full width.
      record->cellsAcross = std::max(1, infoInt(value));
    } else if (is(u"vpack")) {
      record->cellsDown = std::max(1, infoInt(value));
    } else if (is(u"alphaMode")) {
      // Only the beginning of the word is compared, so "add2" has to be tested before "add", which
      // would match it too. Modes 6, 7 and 9 of bindTexture have no word here.
      if (startsWithNoCase(value, u"none", 4)) {
        record->alphaMode = 1;
      } else if (startsWithNoCase(value, u"test", 4)) {
        record->alphaMode = 2;
      } else if (startsWithNoCase(value, u"blend", 5)) {
        record->alphaMode = 3;
      } else if (startsWithNoCase(value, u"add2", 4)) {
        record->alphaMode = 8;
      } else if (startsWithNoCase(value, u"add", 3)) {
        record->alphaMode = 4;
      } else if (startsWithNoCase(value, u"fire", 3)) {
        record->alphaMode = 5;
      } else {
        record->alphaMode = 1;
        showErrorBox(u"Invalid alpha mode in %s", name);
      }
    } else if (is(u"phongexponent")) {
      const float v = infoFloat(value);
      // Values below 0.5 are not raised to the limit but replaced by 1: 0.4 gives 1, while 0.5
      // stays.
      record->phongExponent = v < 0.5f ? 1.0f : v;
    } else if (is(u"phongcoefficient")) {
      record->phongCoefficient = infoFloat(value);
    } else if (is(u"emissive")) {
      record->emissive = 1;
      readRgb(value, record->emissiveColour);
      // The HDR colour starts as a copy of the plain one, so a later emissive line replaces both.
      for (int i = 0; i < 3; ++i) record->hdrEmissiveColour[i] = record->emissiveColour[i];
      record->hdrEmissiveColour[3] = 1.0f;
    } else if (is(u"HDRIntensity")) {
      const float v = infoFloat(value);
      record->hdrIntensity = v < 1.0f ? 1.0f : v;
    } else if (is(u"emissiveSourceRadius")) {
      const float v = infoFloat(value);
      // Zero, negative and vanishingly small radii take the default.
      record->emissiveSourceRadius = v < FLT_EPSILON ? 0.1524f : v;
    } else if (is(u"animations") || is(u"normalAnimations") || is(u"glossAnimations")) {
      const int32_t kind = is(u"animations") ? 0 : (is(u"normalAnimations") ? 1 : 2);
      const int32_t v = infoInt(value);
      // Counts from 2 to 64 are kept. A single frame is no animation and is stored as 0, as is
      // anything above 64.
      record->frameCounts[kind] = v < 2 || v > 64 ? 0 : v;
    } else if (is(u"animationcycle")) {
      const float v = infoFloat(value);
      // Keeps the cycle from being zero or too short; 0.01 becomes 1, not 0.02.
      record->animationCycle = v < 0.02f ? 1.0f : v;
    } else if (is(u"dirt")) {
      replaceRef(&files->dirt, findTexture(value, environment));
    } else if (is(u"dirtupack")) {
      record->dirtCellsAcross = std::max(1, infoInt(value));
    } else if (is(u"dirtvpack")) {
      record->dirtCellsDown = std::max(1, infoInt(value));
    } else if (is(u"gloss")) {
      replaceRef(&files->gloss, findTexture(value, environment));
    } else if (is(u"DoNotFlip")) {
      // randomTextureCell turns this flag into its permission to mirror.
      record->doNotFlip = infoInt(value) > 0;
    } else if (is(u"DoNotRotate")) {
      record->doNotRotate = infoInt(value) > 0;
    } else if (is(u"cornershade")) {
      readRgb(value, record->cornerShade);
      record->cornerShade[3] = 1.0f;
    } else if (is(u"wangtile")) {
      record->wangTileAtlas = infoInt(value) > 0;
    } else if (is(u"NoRandomTone")) {
      record->noRandomTone = infoInt(value) > 0;
    } else if (is(u"usnap")) {
      // Stored as read, and textureUvMapping takes any nonzero value as snapping, negative ones
      // included.
      record->snapU = infoInt(value);
    } else if (is(u"vsnap")) {
      record->snapV = infoInt(value);
    } else if (is(u"dirtusnap")) {
      record->dirtSnapU = infoInt(value);
    } else if (is(u"dirtvsnap")) {
      record->dirtSnapV = infoInt(value);
    } else if (is(u"dirtumeters")) {
      const float v = infoFloat(value);
      record->dirtMetersU = v < FLT_EPSILON ? 1.0f : v;
    } else if (is(u"dirtvmeters")) {
      const float v = infoFloat(value);
      record->dirtMetersV = v < FLT_EPSILON ? 1.0f : v;
    } else if (is(u"normalMapAmplitude")) {
      const float v = infoFloat(value);
      // Anything below 1 jumps to 10, so 0.9 gives a much stronger amplitude than 1.
      record->normalMapAmplitude = v < 1.0f ? 10.0f : v;
    } else if (is(u"w")) {
      const float v = infoFloat(value);
      record->wValue = v < FLT_EPSILON ? 1.0f : v;
    } else if (is(u"terrain")) {
      record->terrain = infoInt(value) != 0;
    } else if (is(u"reflectivity")) {
      const float v = infoFloat(value);
      record->reflectivity = v < 0.0f ? 0.0f : v;
    } else if (is(u"noDownSampleNormalMap")) {
      // The key is a negative and the field a positive: a value of 0 turns downsampling on.
      record->downsampleNormalMap = infoInt(value) == 0;
    } else if (is(u"largeNormalMap")) {
      record->largeNormalMap = infoInt(value) != 0;
    } else if (is(u"preComputedNormalMap")) {
      record->precomputedNormalMap = infoInt(value) != 0;
    } else if (is(u"type")) {
      // An unknown word leaves 0, the same as "stone", and is not reported.
      record->surfaceType = 0;
      for (int32_t i = 0; i < 16; ++i) {
        if (core::equalNoCase(value, kSurfaceTypes[i])) record->surfaceType = i;
      }
      // This flag and plainLayer below are set but not cleared, so a second type line changes
      // surfaceType while the earlier line's flags remain.
      if (record->surfaceType == 7) record->interface = 1;
      if (record->surfaceType == 8 || record->surfaceType == 10 || record->surfaceType == 14) record->plainLayer = 1;
    } else if (is(u"format")) {
      // Any other word selects 0 without a message.
      record->pixelFormatCode = core::equalNoCase(value, u"x565") ? 1 : (core::equalNoCase(value, u"8888") ? 2 : 0);
    } else if (is(u"shader")) {
      record->shaderKind = 0;
      for (const ShaderWord& s : kShaderKinds) {
        if (core::equalNoCase(value, s.word)) record->shaderKind = s.kind;
      }
    } else {
      showErrorBox(u"Invalid line <%s> in %s", key, name);
    }
  }
  stream->closeFileStream();
  // Done after the loop so that it overrides miplevels, alphabits and alphaMode lines wherever
  // they stood: interface textures get one level, 8 alpha bits and blending.
  if (record->interface) {
    *mipLevels = 1;
    *alphaBits = 8;
    record->alphaMode = 3;
  }
  return true;
}

}  // namespace render
