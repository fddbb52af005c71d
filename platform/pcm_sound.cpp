/*
 * Turns WAV bytes into interleaved 16-bit samples, and builds mono tone sequences. decodeWave
 * walks the chunks after the 12-byte header, keeping the latest format chunk and converting the
 * first data chunk through samplesOf. toneSound appends one faded sine per note at a fixed rate.
 */
#include "platform/pcm_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantic {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kToneRate = 22050;
constexpr double kToneAmplitude = 0.35 * 32767;
// Integer division gives 22050 / 200 = 110 frames of ramp at each end of a note.
constexpr uint32_t kFadeFrames = kToneRate / 200;  // 5 ms

uint32_t word(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t half(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

struct WaveFormat {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
};

// 8-bit data is unsigned around 128, so 128 becomes 0 and 255 becomes 127 << 8 = 32512; 16-bit
// data is signed little-endian, and an odd trailing byte is dropped.
std::vector<int16_t> samplesOf(std::span<const uint8_t> data, uint16_t bits) {
  std::vector<int16_t> samples;
  if (bits == 8) {
    samples.reserve(data.size());
    for (uint8_t b : data) samples.push_back(int16_t((int(b) - 128) << 8));
  } else {
    samples.reserve(data.size() / 2);
    for (size_t i = 0; i + 1 < data.size(); i += 2) samples.push_back(int16_t(half(data, i)));
  }
  return samples;
}

}  // namespace

std::optional<PcmSound> decodeWave(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || word(bytes, 0) != 0x46464952 || word(bytes, 8) != 0x45564157) return std::nullopt;
  std::optional<WaveFormat> format;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t id = word(bytes, at), size = word(bytes, at + 4);
    size_t body = at + 8;
    // Written as a subtraction so that a huge chunk size cannot overflow; the loop condition keeps
    // body within the input.
    if (size > bytes.size() - body) return std::nullopt;
    if (id == 0x20746D66 && size >= 16) {  // "fmt "
      // Format code at offset 0, channels at 2, rate at 4 and bits at 14 of the body; a later
      // format chunk replaces an earlier one.
      format = WaveFormat{half(bytes, body), half(bytes, body + 2), half(bytes, body + 14), word(bytes, body + 4)};
    } else if (id == 0x61746164) {  // "data"
      if (!format || format->format != kFormatPcm || format->rate == 0) return std::nullopt;
      if (format->channels < 1 || format->channels > 2) return std::nullopt;
      if (format->bits != 8 && format->bits != 16) return std::nullopt;
      PcmSound sound{format->rate, format->channels, samplesOf(bytes.subspan(body, size), format->bits)};
      // Drops a partial last frame: 5 stereo samples make 2 frames, so 4 samples are kept.
      sound.samples.resize(sound.frames() * sound.channels);
      return sound;
    }
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  return std::nullopt;
}

PcmSound toneSound(std::span<const Tone> notes) {
  PcmSound sound;
  sound.rate = kToneRate;
  for (const Tone& note : notes) {
    uint32_t frames = kToneRate * note.milliseconds / 1000;
    for (uint32_t i = 0; i < frames; ++i) {
      // The gain rises linearly over the first 110 frames, falls over the last 110, and is 1
      // between; a note under 220 frames never reaches full gain.
      double fade = std::min({1.0, double(i) / kFadeFrames, double(frames - i) / kFadeFrames});
      double phase = 2 * std::numbers::pi * note.hertz * i / kToneRate;
      sound.samples.push_back(int16_t(std::lround(std::sin(phase) * kToneAmplitude * fade)));
    }
  }
  return sound;
}

}  // namespace vantic
