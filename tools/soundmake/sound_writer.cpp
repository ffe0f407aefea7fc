/*
 * Renders sine tones and encodes them as WAV or Ogg Vorbis files. Both writers take interleaved
 * floats from toneSamples: the WAV path rounds them to 16-bit integers and lets libsndfile convert
 * those to the chosen encoding, while the Ogg path splits them into one plane per channel and
 * feeds the Vorbis encoder, whose packets are gathered into Ogg pages. No state outlives a call,
 * and both writers report a failed open or write by returning false.
 */
#include "tools/soundmake/sound_writer.h"

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace soundmake {

// The frame count is rounded, half away from zero: 0.25 s at 22050 Hz is 5512.5, so 5513 frames.
// The phase comes from the frame index instead of a running sum, so rounding errors don't build
// up.
std::vector<float> toneSamples(const Tone& tone) {
  const size_t channels = tone.hertz.size();
  const size_t frames = static_cast<size_t>(std::lround(tone.seconds * static_cast<float>(tone.rate)));
  std::vector<float> samples(frames * channels);
  constexpr double kTwoPi = 6.283185307179586;
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < channels; ++c) {
      samples[f * channels + c] =
          static_cast<float>(tone.peak * std::sin(kTwoPi * tone.hertz[c] * static_cast<double>(f) / tone.rate));
    }
  }
  return samples;
}

bool writeWav(const std::string& path, const Tone& tone, WavEncoding encoding) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(tone.rate);
  info.channels = static_cast<int>(tone.hertz.size());
  const int subtype = encoding == WavEncoding::Pcm16   ? SF_FORMAT_PCM_16
                      : encoding == WavEncoding::PcmU8 ? SF_FORMAT_PCM_U8
                                                       : SF_FORMAT_IMA_ADPCM;
  info.format = SF_FORMAT_WAV | subtype;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const std::vector<float> samples = toneSamples(tone);
  // Exact 16-bit values: a peak of 0.5 is 16384.
  std::vector<short> pcm(samples.size());
  for (size_t k = 0; k < samples.size(); ++k) {
    // A sample of 1.0 scales to 32768, one past the largest short, and is clamped to 32767; -1.0
    // gives -32768, which fits.
    pcm[k] = static_cast<short>(std::clamp<long>(std::lround(samples[k] * 32768.0f), -32768, 32767));
  }
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / tone.hertz.size());
  const bool ok = sf_writef_short(file, pcm.data(), frames) == frames;
  // Closing comes first in the expression so that the file is closed even after a short write.
  return sf_close(file) == 0 && ok;
}

bool writeOgg(const std::string& path, const Tone& tone, int serial, bool append) {
  std::FILE* out = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!out) return false;
  const int channels = static_cast<int>(tone.hertz.size());
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(tone.rate), 0.6f) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(out);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  // The three header packets must precede any audio. The flush below ends their page, so audio
  // starts on a fresh one.
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  bool ok = true;
  auto writePage = [&] {
    ok &= std::fwrite(page.header, 1, page.header_len, out) == static_cast<size_t>(page.header_len) &&
          std::fwrite(page.body, 1, page.body_len, out) == static_cast<size_t>(page.body_len);
  };
  while (ogg_stream_flush(&os, &page)) writePage();
  const std::vector<float> samples = toneSamples(tone);
  const size_t frames = samples.size() / channels;
  constexpr size_t kChunk = 1024;
  bool eos = false;
  // With 5513 frames the passes take five chunks of 1024, then 393, then none. The bound includes
  // frames itself so that this last empty pass happens.
  for (size_t at = 0; at <= frames && !eos;) {
    const size_t n = std::min(kChunk, frames - at);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t f = 0; f < n; ++f) {
        for (int c = 0; c < channels; ++c) buffer[c][f] = samples[(at + f) * channels + c];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
    } else {
      // A count of zero tells the encoder that the input has ended, which lets it drain and mark
      // the final packet.
      vorbis_analysis_wrote(&vd, 0);
    }
    at += n;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          writePage();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page)) writePage();
  // Teardown runs against the order of setup: the block and the encoder state refer to vi, so vi
  // is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(out) == 0 && ok;
}

}  // namespace soundmake
