/*
 * Finds a sound or music file through the game file system and wraps it in the stream class its
 * extension calls for. Both public functions go through openKind, which differs between them only
 * in the folder and the lookup used. The stream is bound to its data, given its path, added to the
 * file system's open streams and then opened, in that order.
 */
#include "audio/sound_files.h"

#include <string>

#include "audio/ogg_stream.h"
#include "audio/wav_stream.h"
#include "core/error_report.h"
#include "core/game_file_system.h"

namespace audio {

namespace {

// The last dot decides, in either letter case: "a.b.OGG" gives an OggStream. A name without a dot
// gives null.
SoundStream* streamForName(const char16_t* name) {
  const std::u16string text(name);
  const size_t dot = text.find_last_of(u'.');
  if (dot == std::u16string::npos) return nullptr;
  const std::u16string extension = text.substr(dot);
  if (core::equalNoCase(extension.c_str(), u".wav")) return new WavStream();
  if (core::equalNoCase(extension.c_str(), u".ogg")) return new OggStream();
  return nullptr;
}

SoundStream* openKind(const char16_t* name, bool music) {
  auto& files = core::gGameFileSystem();
  const std::u16string path = files.rootFolder() + (music ? u"music/" : u"sounds/") + (name ? name : u"");
  // An empty or null name is reported here and does not reach the lookup, so there is no reference
  // to give back.
  if (!name || !*name) {
    core::showErrorBox(u"Error - unable to open sound file <%s>", path.c_str());
    return nullptr;
  }
  core::DataFileRef* ref = music ? files.findMusicFile(name) : files.findSoundFile(name);
  SoundStream* stream = nullptr;
  if (ref->source == core::kDataFileLoose) {
    std::FILE* file = core::openFile(ref->fullPath, "rb");
    if (file) {
      stream = streamForName(name);
      // A loose file of another kind is not left open.
      if (!stream) {
        std::fclose(file);
        files.giveDataFileRef(ref);
        return nullptr;
      }
      stream->initLooseFileStream(file, false);
    }
  } else if (ref->source == core::kDataFileArchive) {
    stream = streamForName(name);
    // The sound lies inside a larger file, so the stream also needs the offset and size of its
    // part.
    if (stream) stream->initArchiveFileStream(ref->archiveFile, ref->dataOffset, ref->dataSize);
  }
  // Read before the reference is given back, because ref must not be used after that.
  const bool found = ref->source != core::kDataFileMissing;
  files.giveDataFileRef(ref);
  if (!stream) {
    if (!found) core::showErrorBox(u"Error - unable to open sound file <%s>", path.c_str());
    return nullptr;
  }
  stream->setFileStreamPath(path.c_str());
  files.addOpenStream(stream);
  stream->open(path.c_str());
  return stream;
}

}  // namespace

SoundStream* openSoundFile(const char16_t* name) { return openKind(name, false); }
SoundStream* openMusicFile(const char16_t* name) { return openKind(name, true); }

}  // namespace audio
