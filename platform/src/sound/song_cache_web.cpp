// The page keeps no song cache: its songs come rendered with the game's data (SONG.ogg beside
// each SONG.mid), so there is no folder to tidy and nothing is ever streamed from one.
#include "sound/song_cache.h"

namespace plat {

struct SongStream::Decoder {};

std::string SongCacheFolder() { return ""; }

int TidySongCache(const std::string&, int64_t) { return 0; }

SongStream::SongStream() = default;
SongStream::~SongStream() = default;

}  // namespace plat
