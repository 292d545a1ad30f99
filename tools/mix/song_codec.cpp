#include "song_codec.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

#include "sound/song_cache.h"
#include "sound/vorbis_api.h"

namespace mix {

namespace {

constexpr int kFft = 8192;

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> x = 1;
      for (size_t k = 0; k < len / 2; ++k, x *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * x;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

int16_t S16(float v) { return int16_t(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f))); }

struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

}  // namespace

std::vector<uint8_t> EncodeSong(const Stereo& s, float quality) {
  std::vector<uint8_t> out;
  const plat::VorbisApi* v = plat::Vorbis();
  if (!v) return out;
  plat::VorbisEncoder enc(*v, int(s.rate), quality,
                          [&](const unsigned char* h, long hn, const unsigned char* b, long bn, int64_t) {
                            out.insert(out.end(), h, h + hn);
                            out.insert(out.end(), b, b + bn);
                            return true;
                          });
  std::vector<int16_t> block;
  for (size_t at = 0; at < s.l.size(); at += 1024) {
    const size_t n = std::min<size_t>(1024, s.l.size() - at);
    block.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
      block[2 * i] = S16(s.l[at + i]);
      block[2 * i + 1] = S16(s.r[at + i]);
    }
    enc.Add(block.data(), int(n), false);
  }
  if (!enc.End()) out.clear();
  return out;
}

bool DecodeOgg(const std::vector<uint8_t>& file, Stereo& s) {
  Memory m{&file};
  ov_callbacks io{};
  io.read_func = [](void* p, size_t size, size_t n, void* src) -> size_t {
    auto* mem = static_cast<Memory*>(src);
    const size_t got = std::min(size * n, mem->bytes->size() - mem->at);
    std::memcpy(p, mem->bytes->data() + mem->at, got);
    mem->at += got;
    return size ? got / size : 0;
  };
  OggVorbis_File vf;
  if (ov_open_callbacks(&m, &vf, nullptr, 0, io) != 0) return false;
  const vorbis_info* vi = ov_info(&vf, -1);
  s = Stereo{};
  s.rate = vi ? vi->rate : 44100;
  const int channels = vi ? vi->channels : 0;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      // As the game's decoder hands them to the device: 16-bit values.
      s.l.push_back(S16(pcm[0][i]) / 32768.0f);
      s.r.push_back(S16(pcm[channels > 1 ? 1 : 0][i]) / 32768.0f);
    }
  }
  ov_clear(&vf);
  return channels == 2 && !s.l.empty();
}

std::vector<double> OctaveCentres() {
  std::vector<double> c;
  for (int k = 0; k < 10; ++k) c.push_back(k == 9 ? 16000 : 31.25 * std::pow(2.0, k));
  return c;
}

std::vector<double> OctaveBands(const Stereo& s, double t0, double t1) {
  const size_t from = size_t(std::max(0.0, t0 * s.rate)), to = std::min(s.l.size(), size_t(t1 * s.rate));
  std::vector<double> power(kFft / 2, 0);
  std::vector<std::complex<double>> a(kFft);
  for (const std::vector<float>* side : {&s.l, &s.r})
    for (size_t at = from; at + kFft <= to; at += kFft / 2) {
      for (int i = 0; i < kFft; ++i) a[size_t(i)] = (*side)[at + size_t(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / kFft));
      Fft(a);
      for (int i = 0; i < kFft / 2; ++i) power[size_t(i)] += std::norm(a[size_t(i)]);
    }
  std::vector<double> bands;
  for (double c : OctaveCentres()) {
    double sum = 1e-30;
    for (int i = 1; i < kFft / 2; ++i) {
      const double f = i * s.rate / kFft;
      if (f >= c / std::sqrt(2.0) && f < c * std::sqrt(2.0)) sum += power[size_t(i)];
    }
    bands.push_back(10 * std::log10(sum));
  }
  return bands;
}

CodecDifference Compare(const Stereo& reference, const Stereo& coded, double t0, double seconds) {
  CodecDifference d;
  const double t1 = std::min(t0 + seconds, reference.Seconds());
  const std::vector<double> a = OctaveBands(reference, t0, t1), b = OctaveBands(coded, t0, t1);
  for (size_t i = 0; i < a.size(); ++i) {
    d.bands.push_back(b[i] - a[i]);
    d.worstBand = std::max(d.worstBand, std::fabs(b[i] - a[i]));
  }
  d.loudness = Integrated(Slice(coded, t0, t1)) - Integrated(Slice(reference, t0, t1));
  return d;
}

std::string Describe(const std::string& what, const CodecDifference& d) {
  std::string line = what + ": bands";
  char b[64];
  for (double v : d.bands) {
    std::snprintf(b, sizeof b, " %+.2f", v);
    line += b;
  }
  std::snprintf(b, sizeof b, "; worst %.2f dB, loudness %+.2f LU", d.worstBand, d.loudness);
  return line + b;
}

}  // namespace mix
