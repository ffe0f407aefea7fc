// Versions, the log callback and whole files.
#include <cstdio>
#include <vector>

#include "platform/granny/granny_internal.h"

namespace platform::granny {

namespace {
// Loads whole files into memory and hands the bytes to readGlbFile, the common end of both the
// disk and the memory path. Failures come back as null, and those found here are also sent to one
// callback shared by the whole process. A loaded file owns everything reached through its info, so
// those pointers last until GrannyFreeFile. The matrix inverse at the end stands apart from the
// loading.
granny_log_callback gCallback;
// Larger files are refused before they are read.
constexpr long kMaxFileBytes = 256L << 20;
}  // namespace

// Ignores its four numbers and accepts every combination.
bool GrannyVersionsMatch_(granny_int32, granny_int32, granny_int32, granny_int32) { return true; }

// Keeps a copy of the struct, so the caller's own may go away, but whatever UserData points to
// must stay valid. Null turns logging off.
void GrannySetLogCallback(const granny_log_callback* callback) {
  gCallback = callback ? *callback : granny_log_callback{};
}

// Messages are dropped while no function is set. The file and line passed on are those of this
// call, the same for each message.
void GrannyLog(granny_log_message_type type, granny_log_message_origin origin, const char* message) {
  if (gCallback.Function) gCallback.Function(type, origin, __FILE__, __LINE__, message, gCallback.UserData);
}

granny_file* GrannyReadEntireFile(const char* fileName) {
  if (!fileName) return nullptr;
  std::FILE* f = std::fopen(fileName, "rb");
  if (!f) {
    // The caller reports a missing file in its own words.
    GrannyLog(GrannyWarningLogMessage, GrannyFileReadingLogMessage, "cannot open the file");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  // Starting at -1 lets a failed seek fall into the same rejection as a failed ftell.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  // The seek back is needed because finding the size left the position at the end, where a read
  // would return nothing.
  if (size < 0 || size > kMaxFileBytes || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    GrannyLog(GrannyErrorLogMessage, GrannyFileReadingLogMessage, "file unreadable or too large");
    return nullptr;
  }
  bytes.resize(size_t(size));
  // An empty file skips the read and goes on to the reader with size 0.
  const size_t got = size ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
  std::fclose(f);
  // A short read is refused here, so the reader does not see a partly filled buffer.
  if (got != bytes.size()) {
    GrannyLog(GrannyErrorLogMessage, GrannyFileReadingLogMessage, "file read failed");
    return nullptr;
  }
  // The buffer is freed on return, so the resulting file must not keep pointers into it.
  return readGlbFile(bytes.data(), bytes.size());
}

granny_file* GrannyReadEntireFileFromMemory(granny_int32 size, const void* bytes) {
  // Checked before the cast to size_t, which would turn -1 into an enormous length.
  if (size < 0) {
    GrannyLog(GrannyErrorLogMessage, GrannyFileReadingLogMessage, "negative file size");
    return nullptr;
  }
  return readGlbFile(static_cast<const uint8_t*>(bytes), size_t(size));
}

// Points into the file object, so it must not be freed separately or used after GrannyFreeFile.
granny_file_info* GrannyGetFileInfo(granny_file* file) { return file ? &file->info : nullptr; }

// Everything a file holds stays readable until the file is freed.
void GrannyFreeFileSection(granny_file*, granny_int32) {}
void GrannyFreeAllFileSections(granny_file*) {}

// Deletes the models, meshes, textures and animations along with the file. Instances and controls
// that borrow them must no longer be used for sampling.
void GrannyFreeFile(granny_file* file) { delete file; }

// The text belongs to the animation and lasts as long as its name is unchanged. Null gives an
// empty string, so the result can be printed directly.
const char* GrannyGetAnimationName(const granny_animation* animation) {
  return animation ? animation->name.c_str() : "";
}

float GrannyGetAnimationDuration(const granny_animation* animation) { return animation ? animation->duration : 0.0f; }

namespace math {

// Builds the adjugate and divides it by the determinant. The work goes into a local array, so out
// may be the same matrix as m.
bool invert(const float* m, float* out) {
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  // Expands along the first row, reusing cofactors already computed. For a diagonal of 2, 2, 2, 1,
  // inv[0] is 4 and det is 8, so out[0] becomes 0.5.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Only an exact zero is refused, and out is then left unwritten.
  if (det == 0.0f) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
  return true;
}

}  // namespace math

}  // namespace platform::granny
