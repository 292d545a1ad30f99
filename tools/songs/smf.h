#pragma once
// A minimal Standard MIDI File writer: format 1, one conductor track and note tracks.
#include <cstdint>
#include <string>
#include <vector>

class MidiTrack {
 public:
  explicit MidiTrack(std::string name);
  void Note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
  void Program(uint32_t tick, int channel, int program);
  void Control(uint32_t tick, int channel, int controller, int value);
  void Tempo(uint32_t tick, uint32_t micros_per_quarter);
  void TimeSignature(uint32_t tick, int numerator, int denominator_power);
  void KeySignature(uint32_t tick, int sharps, bool minor);
  void Text(uint32_t tick, int type, const std::string& text);
  // The track's chunk body, ending with End of Track at end_tick (or the last event if later).
  std::vector<uint8_t> Encode(uint32_t end_tick) const;

 private:
  struct Event {
    uint32_t tick;
    int order;  // at one tick: metas, then controls, then note-offs, then note-ons
    uint32_t seq;
    std::vector<uint8_t> bytes;
  };
  void Add(uint32_t tick, int order, std::vector<uint8_t> bytes);
  std::vector<Event> events_;
};

bool WriteMidiFile(const std::string& path, int ticks_per_quarter, const std::vector<MidiTrack>& tracks,
                   uint32_t end_tick);
