// sys_beep and sys_play_sound: the system sounds and WAV files, played on
// the sound device. Without a device both return at once.
#include <array>
#include <memory>
#include <vector>

#include "builtins/system/files.h"
#include "builtins/system/system_builtins.h"
#include "builtins/system/system_host.h"
#include "platform/device_files.h"
#include "platform/name_case.h"
#include "platform/pcm_sound.h"
#include "platform/sound_output.h"
#include "vm/applet_format.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// sys_play_sound's flags, the platform's values.
enum SoundFlag : uint32_t {
  kAsync = 0x1,
  kNoDefault = 0x2,
  kMemory = 0x4,
  kLoop = 0x8,
  kNoStop = 0x10,
  kAlias = 0x10000,
  kFileName = 0x20000,
  kResource = 0x40004,
};

// Message-sound types of sys_beep.
constexpr uint32_t kBeepDefault = 0x00, kBeepError = 0x10, kBeepQuestion = 0x20, kBeepExclamation = 0x30,
                   kBeepInformation = 0x40;
constexpr uint32_t kNoBeep = 0xFFFFFFFF;

// A WAV file larger than this is not read.
constexpr size_t kMaxSoundFileBytes = size_t(256) << 20;

// The system sounds: their names, the message-sound type that plays them,
// and the notes they are made of.
struct SystemSound {
  std::u16string_view alias;
  uint32_t beep;
  std::array<Tone, 3> notes;
};
constexpr SystemSound kSystemSounds[] = {
    {u"SystemDefault", kBeepDefault, {{{1000, 120}}}},
    {u".Default", kNoBeep, {{{1000, 120}}}},
    {u"SystemAsterisk", kBeepInformation, {{{880, 90}, {1320, 140}}}},
    {u"SystemExclamation", kBeepExclamation, {{{660, 110}, {0, 50}, {660, 110}}}},
    {u"SystemHand", kBeepError, {{{330, 180}, {220, 260}}}},
    {u"SystemQuestion", kBeepQuestion, {{{990, 90}, {1180, 120}}}},
    {u"SystemStart", kNoBeep, {{{523, 100}, {659, 100}, {784, 160}}}},
    {u"SystemExit", kNoBeep, {{{784, 100}, {659, 100}, {523, 160}}}},
};

// sys_beep's kinds and the message-sound types they ask for.
constexpr uint32_t kBeepOfKind[] = {kBeepDefault, kBeepInformation, kBeepExclamation, kBeepError};

std::shared_ptr<const PcmSound> made(const SystemSound& sound) {
  size_t count = 0;
  while (count < sound.notes.size() && sound.notes[count].milliseconds) ++count;
  return std::make_shared<PcmSound>(toneSound(std::span(sound.notes.data(), count)));
}

const SystemSound* namedSound(std::u16string_view name) {
  std::u16string key = nameCompareKey(name);
  for (const SystemSound& sound : kSystemSounds)
    if (nameCompareKey(sound.alias) == key) return &sound;
  return nullptr;
}

const SystemSound& beepSound(uint32_t type) {
  for (const SystemSound& sound : kSystemSounds)
    if (sound.beep == type) return sound;
  return kSystemSounds[0];
}

// A WAV file, read from a regular file only: a pipe or a device is refused
// without being read or waited on.
std::shared_ptr<const PcmSound> waveFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!readRegularFile(path, kMaxSoundFileBytes, bytes)) return nullptr;
  std::optional<PcmSound> sound = decodeWave(bytes);
  return sound ? std::make_shared<PcmSound>(std::move(*sound)) : nullptr;
}

bool headless(Machine& m) {
  const SystemHost* host = m.service<SystemHost>();
  return host && host->headless;
}

// The sound a sys_play_sound names: a system sound by its name unless the
// flags ask for a file, else a WAV file unless they ask for a name.
std::shared_ptr<const PcmSound> findSound(Machine& m, std::u16string_view name, uint32_t flags) {
  if (!(flags & kFileName)) {
    if (const SystemSound* sound = namedSound(name)) return made(*sound);
  }
  if (flags & kAlias) return nullptr;
  return waveFile(machineFiles(m).nativePath(name));
}

void sysBeep(Machine& m, Value&, int, Value* args) {
  uint32_t kind = uint32_t(args[0].asInt());
  uint32_t type = kind < std::size(kBeepOfKind) ? kBeepOfKind[kind] : kBeepDefault;
  m.state<SoundOutput>().play(made(beepSound(type)), {});
}

void sysPlaySound(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  std::u16string_view name = args[0].textView();
  uint32_t flags = uint32_t(args[1].asInt());
  SoundOutput& output = m.state<SoundOutput>();
  if (name.empty()) {
    output.stop();
    result.setInt(1);
    return;
  }
  // A text names no memory block or resource module.
  if ((flags & kMemory) || (flags & kResource) == kResource) return;
  std::shared_ptr<const PcmSound> sound = findSound(m, name, flags);
  // A looping sound always plays on its own: waiting for it would never end.
  SoundOutput::Request request{!(flags & (kAsync | kLoop)) && !headless(m), (flags & kLoop) != 0,
                               (flags & kNoStop) != 0};
  if (!sound) {
    if (!(flags & kNoDefault)) output.play(made(kSystemSounds[0]), {false, false, request.noStop});
    return;
  }
  if (output.play(sound, request)) result.setInt(1);
}

constexpr BuiltinBinding kBindings[] = {
    {"sys_beep", sysBeep},
    {"sys_play_sound", sysPlaySound},
};

}  // namespace

std::span<const BuiltinBinding> soundBuiltins() { return kBindings; }

}  // namespace vantic
