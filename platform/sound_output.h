// The sound device, through ALSA. One sound plays at a time, on a thread of
// its own; a new sound stops the one that plays. Where there is no sound
// device every call returns at once.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/pcm_sound.h"

namespace vantic {

class SoundOutput {
 public:
  // The ALSA device named by $VANTIC_SOUND_DEVICE, else "default".
  SoundOutput();
  explicit SoundOutput(std::string device);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  struct Request {
    bool wait = false;    // return when the sound has played (never with loop)
    bool loop = false;    // play again and again until stopped or replaced
    bool noStop = false;  // refuse while another sound plays
  };
  // False when the device could not be opened for the sound, or when noStop
  // was asked and a sound plays.
  bool play(std::shared_ptr<const PcmSound> sound, Request request);
  bool playing() const;
  // Stops the sound that plays, if any.
  void stop();

 private:
  void playback(std::shared_ptr<const PcmSound> sound, bool loop);

  std::string device_;
  std::mutex mutex_;
  std::thread player_;
  void* pcm_ = nullptr;  // the open device while a sound plays
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> playing_{false};
};

}  // namespace vantic
