// The face of the audio driver that the engine's scripts and managers play
// sounds through. The driver itself (device, banks, streaming) belongs to the
// audio subsystem, which installs its instance in s_pAudioDriver; until one
// is installed the callers play nothing: plays give the handle 0 and handle
// operations answer false.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/math/vector.h"

namespace Arvenne::Audio {

// Named buses: the driver keeps one bus id per value.
enum AudioBus : int32_t {
  E_AUDIO_BUS_MUSIC = 0,
  E_AUDIO_BUS_FX = 1,
  E_AUDIO_BUS_VOICE = 2,
  E_AUDIO_BUS_GUI = 3,
  E_AUDIO_BUS_COUNT = 4,
};

// Commands on a playing sound instance.
enum AudioCommand : int32_t {
  E_AUDIO_COMMAND_RESTART = 0,
  E_AUDIO_COMMAND_PAUSE = 1,
  E_AUDIO_COMMAND_RESUME = 2,
  // Stops and releases the instance; the handle becomes 0.
  E_AUDIO_COMMAND_STOP = 3,
};

// Called by the driver when the sound it was given to begins to play.
class SoundPlayCallback {
 public:
  virtual ~SoundPlayCallback() = default;
  virtual void OnSoundStarted(uint32_t handle) = 0;
};

// One play request.
struct SoundPlayDesc {
  float m_fVolume = 1.0f;
  float m_fVolumeVariation = 0.0f;
  uint32_t m_uiBusId = 0;
  float m_fPitch = 0.0f;
  float m_fPitchVariation = 0.0f;
  float m_fPan = 0.0f;
  float m_fMinDistance = 50.0f;
  float m_fMaxDistance = 500.0f;
  // -1 loops forever, 0 plays once.
  int32_t m_iLoopCount = 0;
  SoundPlayCallback* m_pCallback = nullptr;
  // Named to the driver's script hook when the sound ends.
  String m_sCallbackName;
};

class IAudioDriver {
 public:
  // Where an event bank stands: it loads asynchronously, advanced by Update.
  enum EventGroupOpenState : int32_t {
    E_EVENT_GROUP_CLOSED = 0,
    E_EVENT_GROUP_LOADED = 1,
    E_EVENT_GROUP_LOADING = 2,
    E_EVENT_GROUP_ERROR = 3,
  };

  virtual ~IAudioDriver() = default;

  // The process's driver, null while there is none.
  static inline IAudioDriver* s_pAudioDriver = nullptr;

  // Starts a sound, placed when a position is given: its instance handle, 0
  // when nothing plays.
  virtual uint32_t PlaySound(const char* name, bool streamed, Math::Vector3* position, const SoundPlayDesc* desc,
                             bool paused) = 0;
  // Starts a sound of a loaded sound bank by its resource id; a driver
  // without banks plays nothing (0).
  virtual uint32_t PlaySoundResource(uint32_t resource, Math::Vector3* position, const SoundPlayDesc* desc,
                                     bool paused) {
    return 0;
  }
  virtual bool IsSoundInstanceValid(uint32_t handle) = 0;
  virtual bool IsSoundInstancePlaying(uint32_t handle) = 0;
  // Nothing for handle 0.
  virtual void SoundInstanceCommand(uint32_t& handle, AudioCommand command, void* data) = 0;

  // ---- event banks -------------------------------------------------------------
  // A driver without banks loads nothing: every bank handle is 0 ("no
  // bank"), which always reads as loaded.
  virtual void LoadEventPlugin(const char* name) {}
  // The bank's handle, 1-based; the same bank asked again gives its existing
  // handle; 0 when no bank was loaded.
  virtual uint32_t LoadEventBank(const char* path) { return 0; }
  // Releases the bank and clears the handle; nothing for handle 0.
  virtual void UnloadEventBank(uint32_t& handle) { handle = 0; }
  virtual EventGroupOpenState GetEventBankOpenState(uint32_t handle) { return E_EVENT_GROUP_LOADED; }
  virtual bool IsLoadingEventBank() { return false; }
  // Advances the driver by the elapsed seconds, the asynchronous loading of
  // banks included.
  virtual void Update(float elapsed) {}

  uint32_t GetBusId(AudioBus bus) const { return m_auiBusIds[bus]; }

 protected:
  uint32_t m_auiBusIds[E_AUDIO_BUS_COUNT] = {};
};

// The process's driver, null while there is none.
inline IAudioDriver* GetAudioDriver() { return IAudioDriver::s_pAudioDriver; }

}  // namespace Arvenne::Audio
