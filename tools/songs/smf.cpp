/*
 * Collects MIDI events in any order and turns them into a format 1 file. The event methods build
 * the message bytes and hand them to Add with an absolute tick and a rank. Encode sorts a copy by
 * these and writes the gaps between ticks, and WriteMidiFile puts the header and chunk lengths
 * around the encoded tracks.
 */
#include "smf.h"

#include <algorithm>
#include <fstream>

namespace {

// Seven bits per byte, highest group first, with the top bit set on all but the last: 480 becomes
// 83 60 in hex. Five bytes are enough for 32 bits, and 0 still gives one byte.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7f;
  while (v >>= 7) buf[n++] = static_cast<uint8_t>((v & 0x7f) | 0x80);
  while (n) out.push_back(buf[--n]);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Data bytes must keep the top bit clear, or a reader would take them for a status byte.
uint8_t Clamp7(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 127)); }

}  // namespace

MidiTrack::MidiTrack(std::string name) { Text(0, 0x03, name); }

void MidiTrack::Add(uint32_t tick, int order, std::vector<uint8_t> bytes) {
  events_.push_back({tick, order, static_cast<uint32_t>(events_.size()), std::move(bytes)});
}

void MidiTrack::Note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
  // A zero-length note would have its note-off sorted before its note-on and would hang.
  if (length == 0) return;
  const uint8_t ch = static_cast<uint8_t>(channel & 0x0f);
  // Velocity starts at 1 because a note-on with velocity 0 means note-off.
  Add(tick, 3, {static_cast<uint8_t>(0x90 | ch), Clamp7(key), static_cast<uint8_t>(std::clamp(velocity, 1, 127))});
  Add(tick + length, 2, {static_cast<uint8_t>(0x80 | ch), Clamp7(key), 64});
}

void MidiTrack::Program(uint32_t tick, int channel, int program) {
  Add(tick, 1, {static_cast<uint8_t>(0xc0 | (channel & 0x0f)), Clamp7(program)});
}

void MidiTrack::Control(uint32_t tick, int channel, int controller, int value) {
  Add(tick, 1, {static_cast<uint8_t>(0xb0 | (channel & 0x0f)), Clamp7(controller), Clamp7(value)});
}

void MidiTrack::Tempo(uint32_t tick, uint32_t us) {
  // The tempo has 24 bits, high byte first: 500000 is 07 a1 20 in hex.
  Add(tick, 0,
      {0xff, 0x51, 3, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
}

void MidiTrack::TimeSignature(uint32_t tick, int numerator, int denominator_power) {
  Add(tick, 0, {0xff, 0x58, 4, Clamp7(numerator), Clamp7(denominator_power), 24, 8});
}

void MidiTrack::KeySignature(uint32_t tick, int sharps, bool minor) {
  // Flats are negative, so -1 is stored as the byte ff.
  Add(tick, 0, {0xff, 0x59, 2, static_cast<uint8_t>(static_cast<int8_t>(sharps)), static_cast<uint8_t>(minor ? 1 : 0)});
}

void MidiTrack::Text(uint32_t tick, int type, const std::string& text) {
  std::vector<uint8_t> bytes{0xff, static_cast<uint8_t>(type)};
  PutVarLen(bytes, static_cast<uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  Add(tick, 0, std::move(bytes));
}

std::vector<uint8_t> MidiTrack::Encode(uint32_t end_tick) const {
  std::vector<Event> sorted = events_;
  std::sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    if (a.order != b.order) return a.order < b.order;
    // std::sort is not stable, so seq keeps events of equal tick and rank in the order they were
    // added.
    return a.seq < b.seq;
  });
  std::vector<uint8_t> out;
  uint32_t now = 0;
  for (const Event& e : sorted) {
    PutVarLen(out, e.tick - now);
    now = e.tick;
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  // Taking the later of the two ticks keeps this unsigned difference from wrapping.
  PutVarLen(out, std::max(end_tick, now) - now);
  out.insert(out.end(), {0xff, 0x2f, 0x00});
  return out;
}

bool WriteMidiFile(const std::string& path, int ticks_per_quarter, const std::vector<MidiTrack>& tracks,
                   uint32_t end_tick) {
  std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(static_cast<uint8_t>(tracks.size() >> 8));
  out.push_back(static_cast<uint8_t>(tracks.size()));
  out.push_back(static_cast<uint8_t>(ticks_per_quarter >> 8));
  out.push_back(static_cast<uint8_t>(ticks_per_quarter));
  for (const MidiTrack& t : tracks) {
    // Encoded first because the chunk's length comes before its body.
    const std::vector<uint8_t> body = t.Encode(end_tick);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  // Binary mode stops Windows from expanding 0a bytes into line endings.
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}
