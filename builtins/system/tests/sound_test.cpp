// sys_beep and sys_play_sound on ALSA's null device (a real device that
// plays into nothing), and without any device.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "builtins/system/system_host.h"
#include "builtins/system/tests/files_fixture.h"
#include "platform/pcm_sound.h"
#include "platform/sound_output.h"

namespace vantic::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A WAV file of `frames` frames of silence.
Bytes wave(uint16_t format, uint16_t channels, uint16_t bits, uint32_t rate, uint32_t frames) {
  uint32_t dataBytes = frames * channels * bits / 8;
  Bytes b;
  auto word = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto half = [&b](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  for (char c : std::string_view("RIFF")) b.push_back(uint8_t(c));
  word(36 + dataBytes);
  for (char c : std::string_view("WAVEfmt ")) b.push_back(uint8_t(c));
  word(16);
  half(format);
  half(channels);
  word(rate);
  word(rate * channels * bits / 8);
  half(uint16_t(channels * bits / 8));
  half(bits);
  for (char c : std::string_view("data")) b.push_back(uint8_t(c));
  word(dataBytes);
  b.insert(b.end(), dataBytes, bits == 8 ? 0x80 : 0);
  return b;
}

TEST(WaveFiles, PcmOfEightAndSixteenBitsIsDecoded) {
  Bytes cut = wave(1, 1, 16, 22050, 100);
  cut.resize(cut.size() - 10);
  struct Case {
    Bytes bytes;
    std::optional<size_t> frames;
    uint16_t channels;
  } cases[] = {
      {wave(1, 1, 16, 22050, 100), 100, 1},
      {wave(1, 2, 8, 11025, 50), 50, 2},
      {wave(3, 1, 32, 22050, 10), std::nullopt, 0},  // floating point
      {wave(1, 1, 24, 22050, 10), std::nullopt, 0},
      {wave(1, 3, 16, 22050, 10), std::nullopt, 0},
      {cut, std::nullopt, 0},  // cut short
      {Bytes{'R', 'I', 'F', 'F'}, std::nullopt, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::optional<PcmSound> sound = decodeWave(cases[i].bytes);
    ASSERT_EQ(sound.has_value(), cases[i].frames.has_value()) << i;
    if (!sound) continue;
    EXPECT_EQ(sound->frames(), *cases[i].frames) << i;
    EXPECT_EQ(sound->channels, cases[i].channels) << i;
    EXPECT_EQ(sound->samples[0], 0) << i;  // 8-bit silence (0x80) is 0 too
  }
  Tone notes[] = {{440, 100}, {0, 50}};
  EXPECT_EQ(toneSound(notes).frames(), 22050u * 150 / 1000);
}

class SoundTest : public FilesTest {
 protected:
  void useDevice(const char* name) { setenv("VANTIC_SOUND_DEVICE", name, 1); }
  int32_t play(std::u16string_view sound, int32_t flags) {
    return callInt("sys_play_sound", {text(sound), integer(flags)});
  }
};

TEST_F(SoundTest, SoundsAndFilesPlayOnTheDevice) {
  useDevice("null");
  put("My Documents/ding.wav", wave(1, 1, 16, 8000, 800));
  put("My Documents/bad.wav", "not a sound");
  put("My Documents/silence.wav", wave(1, 1, 16, 8000, 0));
  struct Case {
    std::u16string sound;
    int32_t flags;
    int32_t result;
  } cases[] = {
      {u"\\My Documents\\ding.wav", 0, 1},
      {u"\\my documents\\DING.WAV", 0x1, 1},
      {u"SystemAsterisk", 0, 1},
      {u"systemhand", 0x10000, 1},   // by its name only
      {u"SystemHand", 0x20000, 0},   // a file only: there is none of that name
      {u"\\My Documents\\ding.wav", 0x10000, 0},
      {u"\\My Documents\\bad.wav", 0x2, 0},
      {u"\\My Documents\\missing.wav", 0, 0},  // the default sound plays instead
      {u"\\My Documents\\ding.wav", 0x4, 0},   // no memory block is named by a text
      {u"", 0, 1},                              // stops what plays
      {u"\\My Documents\\silence.wav", 0, 1},   // no samples: played at once
  };
  for (const Case& c : cases) EXPECT_EQ(play(c.sound, c.flags), c.result) << utf8FromUtf16(c.sound) << " " << c.flags;
  for (int32_t kind : {0, 1, 2, 3, 7, -1}) EXPECT_TRUE(untouchedResult(call("sys_beep", {integer(kind)})));
}

TEST_F(SoundTest, LoopingGoesOnUntilStoppedAndNoStopWaitsItsTurn) {
  useDevice("null");
  put("a.wav", wave(1, 1, 16, 8000, 80));
  EXPECT_EQ(play(u"\\a.wav", 0x8 | 0x1), 1);
  SoundOutput& output = machine.state<SoundOutput>();
  EXPECT_TRUE(output.playing());
  EXPECT_EQ(play(u"\\a.wav", 0x10 | 0x1), 0);  // a sound plays: not stopped
  EXPECT_TRUE(output.playing());
  EXPECT_EQ(play(u"\\a.wav", 0x1), 1);  // replaces the looping one
  EXPECT_EQ(play(u"", 0), 1);
  EXPECT_FALSE(output.playing());
  // Played to its end before returning.
  EXPECT_EQ(play(u"\\a.wav", 0), 1);
  EXPECT_FALSE(output.playing());
}

TEST_F(SoundTest, WithoutADeviceEveryRowReturnsAtOnce) {
  useDevice("hw:77");
  put("long.wav", wave(1, 1, 16, 8000, 8000 * 30));  // thirty seconds
  auto start = Clock::now();
  EXPECT_EQ(play(u"\\long.wav", 0), 0);
  EXPECT_EQ(play(u"SystemExclamation", 0), 0);
  put("silence.wav", wave(1, 1, 16, 8000, 0));
  EXPECT_EQ(play(u"\\silence.wav", 0), 0);
  call("sys_beep", {integer(2)});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// A pipe is not read (nothing would ever end the read), nor a folder: the
// sound is not found.
TEST_F(SoundTest, SoundsAreReadFromRegularFilesOnly) {
  useDevice("null");
  ASSERT_EQ(mkfifo(native("pipe.wav").c_str(), 0600), 0);
  std::filesystem::create_directory(native("folder.wav"));
  for (std::u16string_view name : {u"\\pipe.wav", u"\\folder.wav"})
    EXPECT_EQ(play(name, 0x2 | 0x20000), 0) << utf8FromUtf16(name);
}

TEST_F(SoundTest, AHeadlessRunNeverWaitsForASound) {
  useDevice("null");
  SystemHost host{{}, {}, true};
  machine.setService<SystemHost>(&host);
  put("a.wav", wave(1, 1, 16, 8000, 80));
  EXPECT_EQ(play(u"\\a.wav", 0), 1);
  play(u"", 0);
}

}  // namespace
}  // namespace vantic::testing
