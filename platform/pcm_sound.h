// Sounds as 16-bit samples: decoded from WAV files, or made from tones for
// the system sounds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantic {

struct PcmSound {
  uint32_t rate = 22050;  // frames a second
  uint16_t channels = 1;
  std::vector<int16_t> samples;  // interleaved, channels per frame

  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// The sound of a WAV file: uncompressed PCM of 8 or 16 bits, one or two
// channels. None for anything else, and for a file that is cut short.
std::optional<PcmSound> decodeWave(std::span<const uint8_t> bytes);

// One note of a made sound: a sine at `hertz` (0: silence) for `milliseconds`.
struct Tone {
  uint32_t hertz;
  uint32_t milliseconds;
};

// The notes one after the other, mono, each faded in and out so that no
// note clicks.
PcmSound toneSound(std::span<const Tone> notes);

}  // namespace vantic
