// The web build's songs: each song rendered by the desktop's own synthesiser (its soundfont,
// gain, rate doubling, at 44.1 kHz stereo) and kept as a plain Ogg Vorbis file, at the song
// cache's quality, for the browser's SDL_mixer to play.
//   orvanto_web_songs OUT_DIR SONG.mid...
// writes OUT_DIR/<song name>.ogg and, for each, its octave bands and loudness against the
// synthesiser's samples; fails when a song cannot be rendered or differs by more than 0.5 dB.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "song_codec.h"
#include "song_render.h"
#include "sound/song_cache.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvanto_web_songs OUT_DIR SONG.mid...\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  int failed = 0;
  double bytes = 0, seconds = 0;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path song = argv[i];
    const mix::Stereo s = mix::RenderSong(song.string(), -1);
    const std::vector<uint8_t> ogg = s.l.empty() ? std::vector<uint8_t>{} : mix::EncodeSong(s, plat::kSongQuality);
    mix::Stereo back;
    if (ogg.empty() || !mix::DecodeOgg(ogg, back)) {
      std::fprintf(stderr, "orvanto_web_songs: %s: not rendered\n", song.c_str());
      ++failed;
      continue;
    }
    const std::filesystem::path file = out / (song.stem().string() + ".ogg");
    const std::filesystem::path temp = file.string() + ".part";
    std::ofstream(temp, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    std::filesystem::rename(temp, file);
    const mix::CodecDifference d = mix::Compare(s, back);
    const bool ok = d.worstBand <= mix::kCodecTolerance && std::fabs(d.loudness) <= mix::kCodecTolerance;
    std::printf("%s: %.1f s, %.2f MB; %s%s\n", file.filename().c_str(), s.Seconds(), double(ogg.size()) / 1e6,
                mix::Describe("first minute", d).c_str(), ok ? "" : " (NOT within 0.5 dB)");
    failed += !ok;
    bytes += double(ogg.size());
    seconds += s.Seconds();
  }
  std::printf("%d songs, %.1f min, %.1f MB\n", argc - 2, seconds / 60, bytes / 1e6);
  return failed ? 1 : 0;
}
