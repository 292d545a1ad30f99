/*
 * Converts between float samples and 16-bit PCM RIFF files, holding the whole file in memory both
 * ways. WriteWave lays down a fixed 44-byte header and then the samples, low byte first. ReadWave
 * walks the chunks instead of assuming that layout, and needs the format chunk to come before the
 * data chunk.
 */
#include "wav_io.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Neither getter checks bounds: ReadWave makes sure beforehand that the two or four bytes from
// `at` on exist.
uint32_t Get16(const std::vector<uint8_t>& in, size_t at) { return in[at] | (in[at + 1] << 8); }
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) { return Get16(in, at) | (Get16(in, at + 2) << 16); }

}  // namespace

bool WriteWave(const std::string& path, const Wave& wave) {
  const uint32_t data_bytes = static_cast<uint32_t>(wave.samples.size() * 2);
  const uint32_t block = static_cast<uint32_t>(wave.channels * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the data.
  Put32(out, 36 + data_bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, wave.channels);
  Put32(out, wave.rate);
  Put32(out, wave.rate * block);
  Put16(out, block);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_bytes);
  for (float s : wave.samples) {
    // Clamping comes before the cast to 16 bits, which would wrap: 1.5 becomes 32767 and -1.5
    // becomes -32767.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

bool ReadWave(const std::string& path, Wave& wave) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 || std::memcmp(in.data() + 8, "WAVE", 4) != 0)
    return false;
  bool have_format = false;
  for (size_t at = 12; at + 8 <= in.size();) {
    const uint32_t size = Get32(in, at + 4);
    const size_t body = at + 8;
    // espeak-ng writing to a file leaves sizes it cannot know as 0x7fffffff; clip to the file.
    const size_t end = std::min<size_t>(in.size(), body + size);
    if (std::memcmp(in.data() + at, "fmt ", 4) == 0 && end - body >= 16) {
      if (Get16(in, body) != 1 || Get16(in, body + 14) != 16) return false;
      wave.channels = static_cast<int>(Get16(in, body + 2));
      wave.rate = static_cast<int>(Get32(in, body + 4));
      have_format = true;
    } else if (std::memcmp(in.data() + at, "data", 4) == 0 && have_format) {
      wave.samples.clear();
      // An odd last byte is dropped. Dividing by 32768 maps -32768 to exactly -1 and keeps 32767
      // just under 1.
      for (size_t i = body; i + 1 < end; i += 2) wave.samples.push_back(static_cast<int16_t>(Get16(in, i)) / 32768.0f);
      return wave.channels > 0 && wave.rate > 0;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 6 = 14 bytes.
    at = body + size + (size & 1);
    if (at < body) break;  // size overflowed
  }
  return false;
}
