#pragma once
// Ogg Vorbis (libogg, libvorbis and libvorbisenc), loaded at run time like the synthesiser: the
// song cache writes and reads its renderings with it. The sound device's SDL_mixer brings the
// same three libraries into the process already, so loading them costs nothing more. The
// functions used are looked up once, into this table.
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

namespace plat {

struct VorbisApi {
  decltype(&::ogg_sync_init) sync_init;
  decltype(&::ogg_sync_clear) sync_clear;
  decltype(&::ogg_sync_buffer) sync_buffer;
  decltype(&::ogg_sync_wrote) sync_wrote;
  decltype(&::ogg_sync_pageout) sync_pageout;
  decltype(&::ogg_stream_init) stream_init;
  decltype(&::ogg_stream_clear) stream_clear;
  decltype(&::ogg_stream_pagein) stream_pagein;
  decltype(&::ogg_stream_packetout) stream_packetout;
  decltype(&::ogg_stream_packetin) stream_packetin;
  decltype(&::ogg_stream_pageout) stream_pageout;
  decltype(&::ogg_stream_flush) stream_flush;
  decltype(&::ogg_page_serialno) page_serialno;
  decltype(&::ogg_page_granulepos) page_granulepos;
  decltype(&::ogg_page_eos) page_eos;
  decltype(&::vorbis_info_init) info_init;
  decltype(&::vorbis_info_clear) info_clear;
  decltype(&::vorbis_comment_init) comment_init;
  decltype(&::vorbis_comment_clear) comment_clear;
  decltype(&::vorbis_comment_add_tag) comment_add_tag;
  decltype(&::vorbis_synthesis_headerin) synthesis_headerin;
  decltype(&::vorbis_synthesis_init) synthesis_init;
  decltype(&::vorbis_synthesis_restart) synthesis_restart;
  decltype(&::vorbis_synthesis) synthesis;
  decltype(&::vorbis_synthesis_blockin) synthesis_blockin;
  decltype(&::vorbis_synthesis_pcmout) synthesis_pcmout;
  decltype(&::vorbis_synthesis_read) synthesis_read;
  decltype(&::vorbis_block_init) block_init;
  decltype(&::vorbis_block_clear) block_clear;
  decltype(&::vorbis_dsp_clear) dsp_clear;
  decltype(&::vorbis_analysis_init) analysis_init;
  decltype(&::vorbis_analysis_headerout) analysis_headerout;
  decltype(&::vorbis_analysis_buffer) analysis_buffer;
  decltype(&::vorbis_analysis_wrote) analysis_wrote;
  decltype(&::vorbis_analysis_blockout) analysis_blockout;
  decltype(&::vorbis_analysis) analysis;
  decltype(&::vorbis_bitrate_addblock) bitrate_addblock;
  decltype(&::vorbis_bitrate_flushpacket) bitrate_flushpacket;
  decltype(&::vorbis_encode_init_vbr) encode_init_vbr;
};

// The libraries' functions, loaded on the first call (from any thread); nullptr when one is
// missing, which is said once on stderr: the songs are then synthesised live, uncached.
const VorbisApi* Vorbis();

}  // namespace plat
