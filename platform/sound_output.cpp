#include "platform/sound_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace vantic {
namespace {

constexpr unsigned kLatencyMicroseconds = 100000;
constexpr snd_pcm_uframes_t kChunkFrames = 1024;

// ALSA reports a missing card on standard error; a missing card is an
// ordinary state here, answered by the rows' results.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_t* openDevice(const std::string& device, const PcmSound& sound) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(quietErrors); });
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking: a busy device must not hold the caller.
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels, sound.rate, 1,
                         kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

}  // namespace

SoundOutput::SoundOutput() {
  const char* device = std::getenv("VANTIC_SOUND_DEVICE");
  device_ = device && *device ? device : "default";
}

SoundOutput::SoundOutput(std::string device) : device_(std::move(device)) {}

SoundOutput::~SoundOutput() { stop(); }

bool SoundOutput::playing() const { return playing_; }

bool SoundOutput::play(std::shared_ptr<const PcmSound> sound, Request request) {
  if (request.noStop && playing_) return false;
  stop();
  if (!sound) return true;
  std::lock_guard lock(mutex_);
  auto* pcm = openDevice(device_, *sound);
  if (!pcm) return false;
  // A sound without samples has played once the device took it.
  if (sound->frames() == 0) {
    snd_pcm_close(static_cast<snd_pcm_t*>(pcm));
    return true;
  }
  pcm_ = pcm;
  stopRequested_ = false;
  playing_ = true;
  player_ = std::thread([this, sound, loop = request.loop] { playback(sound, loop); });
  if (request.wait && !request.loop) {
    player_.join();
    snd_pcm_close(static_cast<snd_pcm_t*>(pcm_));
    pcm_ = nullptr;
  }
  return true;
}

void SoundOutput::stop() {
  std::lock_guard lock(mutex_);
  stopRequested_ = true;
  if (player_.joinable()) player_.join();
  if (pcm_) snd_pcm_close(static_cast<snd_pcm_t*>(pcm_));
  pcm_ = nullptr;
  playing_ = false;
}

// Player thread: writes the samples in chunks, checking between chunks
// whether to stop; at the end waits, in steps, for the device to play out
// what it holds.
void SoundOutput::playback(std::shared_ptr<const PcmSound> sound, bool loop) {
  auto* pcm = static_cast<snd_pcm_t*>(pcm_);
  const int16_t* samples = sound->samples.data();
  snd_pcm_uframes_t total = sound->frames();
  do {
    snd_pcm_uframes_t done = 0;
    while (done < total && !stopRequested_) {
      snd_pcm_uframes_t chunk = std::min(kChunkFrames, total - done);
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples + done * sound->channels, chunk);
      if (n < 0) n = snd_pcm_recover(pcm, int(n), 1);
      if (n < 0) {
        stopRequested_ = true;
        break;
      }
      done += snd_pcm_uframes_t(n);
    }
  } while (loop && !stopRequested_);
  while (!stopRequested_) {
    snd_pcm_sframes_t pending = 0;
    if (snd_pcm_delay(pcm, &pending) < 0 || pending <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (stopRequested_) snd_pcm_drop(pcm);
  playing_ = false;
}

}  // namespace vantic
