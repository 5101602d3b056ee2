#pragma once
// The mixer's output on Windows: one looping DirectSound 8 secondary buffer of
// 16-bit stereo PCM, 500 ms long. dsound.dll is loaded at run time.
#include "engine/audio/audio_system.h"

namespace velk::audio {

// Opens the default device for `window` (an HWND; null means the desktop
// window). Throws runtime errors "DirectSound: <call> fehlgeschlagen
// (HRESULT 0x...)" after releasing whatever it had created.
std::unique_ptr<AudioOutput> openDirectSound(void* window, unsigned rate);

// The audio system's opener for `window`.
OutputOpener directSoundOpener(void* window);

}  // namespace velk::audio
