/*
 * Handles the six-float extents of visuals: it derives the .inf file name that goes with a visual,
 * packs the floats into bytes and back, and tells which of two time stamps is newer. The extents
 * of a unit type and the writing of a visual's file come from two functions that
 * installVisualExtents stores in shared pointers; while these are null, unitTypeExtent and
 * writeVisualExtentFile return false.
 */
#include "database/visual_extents.h"

#include <cstdarg>
#include <cstring>

#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "database/database_errors.h"
#include "database/dbase.h"

namespace database {

namespace {

UnitVisualExtent gUnitExtent = nullptr;
VisualExtentWriter gExtentWriter = nullptr;

uint32_t floatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float bitsFloat(uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

bool isStampNewer(const uint8_t a[6], const uint8_t b[6]) {
  // Year, month, day, hour, minute, second.
  static constexpr int kOrder[6] = {5, 3, 4, 0, 1, 2};
  // The first differing field decides, so the most significant must come first. The year is in
  // byte 5 and the hour in byte 0; equal stamps are not newer.
  for (int i : kOrder) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return false;
}

bool extentFileName(char16_t* out, size_t size, const char16_t* visualName) {
  if (!out || size == 0) return false;
  out[0] = 0;
  const char16_t* name = visualName ? visualName : u"";
  size_t stem = core::textLength(name);
  for (size_t i = stem; i > 0; --i) {
    if (name[i - 1] == u'.') {
      stem = i - 1;
      break;
    }
  }
  static constexpr char16_t kExtension[] = u".inf";
  // Four characters for the extension and one for the terminator: "door.x" has stem 4 and needs a
  // size of 9.
  if (stem + 4 + 1 > size) return false;
  std::memcpy(out, name, stem * sizeof(char16_t));
  std::memcpy(out + stem, kExtension, sizeof kExtension);
  return true;
}

bool writeExtentRecord(core::FileStream* stream, const float box[6]) {
  if (!stream || !box) return false;
  uint8_t bytes[kExtentFileSize];
  for (int i = 0; i < 6; ++i) {
    const uint32_t bits = floatBits(box[i]);
    // Lowest byte first whatever the machine's own order, matching readExtentRecord.
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
  }
  return stream->writeFileStreamBlock(bytes, kExtentFileSize);
}

bool readExtentRecord(core::FileStream* stream, float box[6]) {
  if (!stream || !box) return false;
  uint8_t bytes[kExtentFileSize];
  if (!stream->readFileStreamBlock(bytes, kExtentFileSize)) return false;
  for (int i = 0; i < 6; ++i) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
    box[i] = bitsFloat(bits);
  }
  return true;
}

void writeExtentError(int32_t position, const char16_t* format, ...) {
  char16_t text[512];
  va_list args;
  va_start(args, format);
  core::formatStringV(text, 512, format, args);
  va_end(args);
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"%s(%ld): error - %s", kDatabaseSourceName, position, text);
}

void installVisualExtents(UnitVisualExtent unitExtent, VisualExtentWriter writer) {
  gUnitExtent = unitExtent;
  gExtentWriter = writer;
}

bool writeVisualExtentFile(const char16_t* visualName) { return gExtentWriter && gExtentWriter(visualName); }

bool Dbase::unitTypeExtent(int32_t unitTypeId, float box[6]) const {
  // Cleared first, so an unknown type or absent function leaves zeros, not old values.
  for (int i = 0; i < 6; ++i) box[i] = 0.0f;
  const UnitTypeRecord* type = unitTypeById(unitTypeId);
  if (!type) {
    writeExtentError(kMissingExtentTypePosition, u"missing base unit entry");
    return false;
  }
  if (!gUnitExtent) return false;
  return gUnitExtent(*type, box);
}

}  // namespace database
