#pragma once
// Unit visual extents: the model-space box of a unit type's visual, cached
// beside its mesh in a 24-byte ".inf" file (six little-endian floats, min
// xyz then max xyz) that is rewritten when it is missing or not newer than
// the mesh. The database owns the file format and the type lookup; the
// visual half (loading the visual, measuring it, writing the file) needs the
// renderer, which installs it.
#include <cstddef>
#include <cstdint>

namespace core {
class FileStream;
}

namespace database {

struct UnitTypeRecord;

inline constexpr uint32_t kExtentFileSize = 24;
inline constexpr size_t kExtentNameUnits = 260;

// Log positions of the extent lines (see database_errors.h).
enum ExtentPosition : int32_t {
  kMissingExtentTypePosition = 2301,
  kOpenVisualPosition = 2302,
  kLoadVisualPosition = 2303,
  kMissingMeshPosition = 2304,
  kLoadVisualSetPosition = 2305,
  kOpenExtentPosition = 2306,
  kWriteExtentPosition = 2307,
  kWriterLoadPosition = 2308,
  kWriterNoVisualPosition = 2309,
  kWriterMissingVisualPosition = 2310,
  kWriterOpenPosition = 2311,
  kWriterWritePosition = 2312,
};

// Stamps are {hour, minute, second, month, day, year - 1900}; a is strictly
// later than b, compared as unsigned bytes from the year down to the second.
bool isStampNewer(const uint8_t a[6], const uint8_t b[6]);

// The name with everything from its last "." replaced by ".inf" (appended
// when it has none); false, with an empty text, when it does not fit.
bool extentFileName(char16_t* out, size_t size, const char16_t* visualName);

// The 24-byte record, field by field. A stream with fewer bytes fails the
// read and leaves the box alone.
bool writeExtentRecord(core::FileStream* stream, const float box[6]);
bool readExtentRecord(core::FileStream* stream, float box[6]);

// "Dbase(<position>): error - <text>" with the text formatted.
void writeExtentError(int32_t position, const char16_t* format, ...);

// The visual half of unitTypeExtent, and the tool pass's writer.
using UnitVisualExtent = bool (*)(const UnitTypeRecord& type, float box[6]);
using VisualExtentWriter = bool (*)(const char16_t* visualName);
void installVisualExtents(UnitVisualExtent unitExtent, VisualExtentWriter writer);

// The tool pass: the extent file of one ".vis" visual; false without an
// installed writer.
bool writeVisualExtentFile(const char16_t* visualName);

}  // namespace database
