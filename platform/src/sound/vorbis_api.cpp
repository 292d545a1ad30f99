#include "sound/vorbis_api.h"

#include <mutex>

#include "system/runtime_library.h"

namespace plat {

namespace {

// The run-time libraries of the Debian packages libogg0, libvorbis0a and libvorbisenc2.
const VorbisApi* Load() {
  static VorbisApi api;
  RuntimeLibrary ogg("ORVANTO_OGG", "libogg.so.0", "song cache");
  ogg.Get(api.sync_init, "ogg_sync_init");
  ogg.Get(api.sync_clear, "ogg_sync_clear");
  ogg.Get(api.sync_buffer, "ogg_sync_buffer");
  ogg.Get(api.sync_wrote, "ogg_sync_wrote");
  ogg.Get(api.sync_pageout, "ogg_sync_pageout");
  ogg.Get(api.stream_init, "ogg_stream_init");
  ogg.Get(api.stream_clear, "ogg_stream_clear");
  ogg.Get(api.stream_pagein, "ogg_stream_pagein");
  ogg.Get(api.stream_packetout, "ogg_stream_packetout");
  ogg.Get(api.stream_packetin, "ogg_stream_packetin");
  ogg.Get(api.stream_pageout, "ogg_stream_pageout");
  ogg.Get(api.stream_flush, "ogg_stream_flush");
  ogg.Get(api.page_serialno, "ogg_page_serialno");
  ogg.Get(api.page_granulepos, "ogg_page_granulepos");
  ogg.Get(api.page_eos, "ogg_page_eos");
  RuntimeLibrary vorbis("ORVANTO_VORBIS", "libvorbis.so.0", "song cache");
  vorbis.Get(api.info_init, "vorbis_info_init");
  vorbis.Get(api.info_clear, "vorbis_info_clear");
  vorbis.Get(api.comment_init, "vorbis_comment_init");
  vorbis.Get(api.comment_clear, "vorbis_comment_clear");
  vorbis.Get(api.comment_add_tag, "vorbis_comment_add_tag");
  vorbis.Get(api.synthesis_headerin, "vorbis_synthesis_headerin");
  vorbis.Get(api.synthesis_init, "vorbis_synthesis_init");
  vorbis.Get(api.synthesis_restart, "vorbis_synthesis_restart");
  vorbis.Get(api.synthesis, "vorbis_synthesis");
  vorbis.Get(api.synthesis_blockin, "vorbis_synthesis_blockin");
  vorbis.Get(api.synthesis_pcmout, "vorbis_synthesis_pcmout");
  vorbis.Get(api.synthesis_read, "vorbis_synthesis_read");
  vorbis.Get(api.block_init, "vorbis_block_init");
  vorbis.Get(api.block_clear, "vorbis_block_clear");
  vorbis.Get(api.dsp_clear, "vorbis_dsp_clear");
  vorbis.Get(api.analysis_init, "vorbis_analysis_init");
  vorbis.Get(api.analysis_headerout, "vorbis_analysis_headerout");
  vorbis.Get(api.analysis_buffer, "vorbis_analysis_buffer");
  vorbis.Get(api.analysis_wrote, "vorbis_analysis_wrote");
  vorbis.Get(api.analysis_blockout, "vorbis_analysis_blockout");
  vorbis.Get(api.analysis, "vorbis_analysis");
  vorbis.Get(api.bitrate_addblock, "vorbis_bitrate_addblock");
  vorbis.Get(api.bitrate_flushpacket, "vorbis_bitrate_flushpacket");
  RuntimeLibrary enc("ORVANTO_VORBISENC", "libvorbisenc.so.2", "song cache");
  enc.Get(api.encode_init_vbr, "vorbis_encode_init_vbr");
  return ogg.Ok() && vorbis.Ok() && enc.Ok() ? &api : nullptr;
}

}  // namespace

const VorbisApi* Vorbis() {
  static std::once_flag once;
  static const VorbisApi* api = nullptr;
  std::call_once(once, [] { api = Load(); });
  return api;
}

}  // namespace plat
