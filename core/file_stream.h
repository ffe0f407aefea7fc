#pragma once
// The program's one byte stream: a loose file, or one entry of an open .tmb
// archive whose C file it shares. An archive stream keeps its own absolute
// position and reads at that position, so several streams of one archive may
// be read in turn. Writing is for loose files only.
//
// Streams are made on the heap: closeFileStream deletes them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace core {

// Opens a file by a Windows-shaped wide path ("\\" or "/" separators) with a
// C mode such as "rt", "wb" or "a+t"; on the 9x family through a narrow path.
std::FILE* openFile(const char16_t* path, const char* mode);
// The native path openFile would use.
std::string nativeFilePath(const char16_t* path);
bool renameFile(const char16_t* from, const char16_t* to);  // replaces `to`
bool removeFile(const char16_t* path);

class FileStream {
 public:
  struct Chunk {
    uint16_t id;
    uint16_t version;
    uint32_t headerPosition;
  };

  FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  // Frees the chunk records; a loose file still open is closed.
  virtual ~FileStream();

  // A loose C file, owned by the stream. A text-mode file reads its CR LF
  // line ends as LF.
  void initLooseFileStream(std::FILE* looseFile, bool textMode = false);
  // An entry of an archive: the archive's file, never closed by the stream.
  void initArchiveFileStream(std::FILE* archiveFile, uint32_t start, uint32_t size);
  void setFileStreamPath(const char16_t* text);  // cut to 259 units
  void destroyFileStream();

  // Closes the file unless it is the archive's, leaves the file system's list
  // of open streams and deletes the stream. Always true.
  virtual bool closeFileStream();
  virtual bool fileStreamAtEnd();

  bool readFileStream(void* buffer, uint32_t n, uint32_t* count);
  bool readFileStreamBlock(void* buffer, uint32_t n);
  bool readFileStreamU16(uint16_t* value);
  bool readFileStreamInt(int32_t* value);
  bool readFileStreamU32(uint32_t* value);
  bool readFileStreamFloat(float* value);
  bool readFileStreamVector(float* xyz);  // three floats
  bool readFileStreamVectorAlt(float* xyz);
  // One line into n units; null at the end. Archive entries keep CR and drop
  // the LF; loose files keep the LF.
  char16_t* readFileStreamLine(char16_t* buffer, uint32_t n);

  // C semantics for both kinds: origin 0 start, 1 current, 2 end, plus the
  // signed offset. On an archive entry a result outside the entry is refused.
  bool seekFileStream(int32_t origin, int32_t offset, uint32_t* newOffset);
  bool seekFileStreamTo(uint32_t offset);
  uint32_t fileStreamTell();
  uint32_t fileStreamSize();
  bool isAtFilePosition(uint32_t offset);

  bool writeFileStreamBlock(const void* buffer, uint32_t n);
  bool writeFileStreamU16(uint16_t value);
  bool writeFileStreamInt(int32_t value);
  bool writeFileStreamU32(uint32_t value);
  bool writeFileStreamFloat(float value);
  bool writeFileStreamVector(const float* xyz);
  bool writeFileStreamVectorAlt(const float* xyz);
  // Formats at most 4095 units and writes them as narrow text.
  bool printFileStream(const char16_t* format, ...);
  // Writes the text as it is (never as a format), as narrow text.
  bool writeFileStreamText(const char16_t* text);

  bool beginFileChunk(uint16_t id, uint16_t version);
  bool endFileChunk(uint16_t id);
  bool readFileChunkHeader(uint16_t* id, uint16_t* version, uint32_t* headerPosition);

  bool reopenFileStreamForAppend();
  void closeFileStreamFile();
  void flushFileStream();

  const char16_t* filePath() const { return path; }
  bool isLoose() const { return !inArchive && file; }
  // Set by the first write that could not be done.
  bool fileStreamWriteFailed() const { return writeFailed_ != 0; }

  uint8_t inArchive = 0;
  std::FILE* file = nullptr;
  uint32_t entryStart = 0;
  uint32_t position = 0;
  uint32_t entrySize = 0;
  std::vector<Chunk> chunks;
  char16_t path[260] = {};

 private:
  uint32_t entryLeft() const;
  bool readExact(void* buffer, uint32_t n);
  bool writeExact(const void* buffer, uint32_t n);
  char16_t* readArchiveLine(char16_t* buffer, uint32_t n);
  char16_t* readLooseLine(char16_t* buffer, uint32_t n);

  // Archive entries read through a small window of the entry's bytes, filled
  // by positioned reads of the archive's file: streams sharing that file never
  // disturb each other, and reading line by line costs no call per line.
  uint32_t readArchiveBytes(uint32_t at, void* out, uint32_t n);
  bool fillWindow(uint32_t at);

  uint8_t textMode_ = 0;
  uint8_t writeFailed_ = 0;
  std::unique_ptr<uint8_t[]> window_;
  uint32_t windowStart_ = 0;  // absolute offset in the archive file
  uint32_t windowBytes_ = 0;
};

}  // namespace core
