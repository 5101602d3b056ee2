/*
 * Implements the mixer's ring buffer on DirectSound. Opening loads the library, creates the
 * device, tries to set the primary format, then creates, clears and starts a looping secondary
 * buffer. From then on the mixing thread asks for the cursors, locks a region, fills it and
 * unlocks it. A lost buffer is restored on the spot or reported as an empty result, while other
 * failures of those two queries throw. Everything created is released in reverse order, also when
 * opening fails halfway.
 */
#include "engine/audio/dsound_output.h"

#include "common/log.h"
#include "engine/audio/mixer.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace velk::audio {
namespace {

using CreateFunction = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);

// The result is printed as eight hexadecimal digits; the casts make the signed HRESULT match the
// unsigned long that %lX expects.
std::string failure(const char* call, HRESULT result) {
    char text[160];
    std::snprintf(text, sizeof text, "%s fehlgeschlagen (HRESULT 0x%08lX)", call,
                  static_cast<unsigned long>(static_cast<DWORD>(result)));
    return text;
}

[[noreturn]] void fail(const char* call, HRESULT result) {
    throw std::runtime_error("DirectSound: " + failure(call, result));
}

WAVEFORMATEX outputFormat(unsigned rate) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    // Two channels of two bytes each make a frame of 4 bytes, the same factor used for the ring
    // size and the byte rate.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = rate * 4;
    return format;
}

class DirectSoundOutput final : public AudioOutput {
public:
    // The frame count is rounded down before the multiplication by 4, so the ring always holds
    // whole frames: 44100 Hz gives 22050 frames and 88200 bytes.
    DirectSoundOutput(HWND window, unsigned rate) : bytes_((rate * kBufferMilliseconds / 1000) * 4) {
        try {
            open(window ? window : GetDesktopWindow(), rate);
        } catch (...) {
            release();
            throw;
        }
    }
    ~DirectSoundOutput() override { release(); }

    std::uint32_t bufferBytes() const override { return bytes_; }

    std::optional<OutputCursors> cursors() override {
        DWORD play = 0, write = 0;
        HRESULT result = buffer_->GetCurrentPosition(&play, &write);
        if (result == DSERR_BUFFERLOST) {
            // An empty result tells the caller to skip this wake; after a successful restore the
            // query is repeated once.
            if (!restore()) return std::nullopt;
            result = buffer_->GetCurrentPosition(&play, &write);
        }
        if (FAILED(result)) fail("GetCurrentPosition", result);
        return OutputCursors{play, write};
    }

    std::optional<OutputRegion> lock(std::uint32_t offset, std::uint32_t bytes) override {
        OutputRegion region;
        // DWORD is unsigned long, a different type from std::uint32_t, so the sizes pass through
        // locals instead of going straight into the region.
        DWORD first = 0, second = 0;
        HRESULT result = buffer_->Lock(offset, bytes, &region.first, &first, &region.second, &second, 0);
        if (result == DSERR_BUFFERLOST) {
            if (!restore()) return std::nullopt;
            result = buffer_->Lock(offset, bytes, &region.first, &first, &region.second, &second, 0);
        }
        if (FAILED(result)) fail("Lock", result);
        region.firstBytes = first;
        region.secondBytes = second;
        return region;
    }

    // Needs the region exactly as lock() returned it, with both pointers and both sizes; the
    // second piece is empty unless the locked range wrapped.
    void unlock(const OutputRegion& region) override {
        buffer_->Unlock(region.first, region.firstBytes, region.second, region.secondBytes);
    }

    // Acts on the calling thread, so it has to be called from the mixing thread itself.
    void threadStarted() override { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

    void stop() noexcept override {
        if (buffer_) buffer_->Stop();
    }

private:
    void open(HWND window, unsigned rate) {
        library_ = LoadLibraryW(L"dsound.dll");
        // A missing library and a missing entry point are both reported under the
        // DirectSoundCreate8 name, with the Windows error turned into an HRESULT.
        if (!library_) fail("DirectSoundCreate8", HRESULT_FROM_WIN32(GetLastError()));
        const auto create = reinterpret_cast<CreateFunction>(
            reinterpret_cast<void*>(GetProcAddress(library_, "DirectSoundCreate8")));
        if (!create) fail("DirectSoundCreate8", HRESULT_FROM_WIN32(GetLastError()));
        HRESULT result = create(nullptr, &sound_, nullptr);
        if (FAILED(result)) fail("DirectSoundCreate8", result);
        // Priority level is what permits setting the primary buffer's format further down.
        result = sound_->SetCooperativeLevel(window, DSSCL_PRIORITY);
        if (FAILED(result)) fail("SetCooperativeLevel", result);

        WAVEFORMATEX format = outputFormat(rate);
        // Size and format stay zero here, as DirectSound requires for a primary buffer; the format
        // is set afterwards by SetFormat.
        DSBUFFERDESC primary{};
        primary.dwSize = sizeof primary;
        primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
        // Without a primary buffer the device keeps its own format: sound still plays.
        if (SUCCEEDED(sound_->CreateSoundBuffer(&primary, &primary_, nullptr))) {
            result = primary_->SetFormat(&format);
            if (FAILED(result))
                logLine("Ton: %s, Ausgabe läuft trotzdem", failure("Format des primären Puffers", result).c_str());
        }

        DSBUFFERDESC secondary{};
        secondary.dwSize = sizeof secondary;
        // Global focus: the game keeps sounding when its window loses the focus.
        secondary.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
        secondary.dwBufferBytes = bytes_;
        secondary.lpwfxFormat = &format;
        result = sound_->CreateSoundBuffer(&secondary, &buffer_, nullptr);
        if (FAILED(result)) fail("CreateSoundBuffer", result);

        void* first = nullptr;
        void* second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        // A new buffer's contents are undefined, so the whole ring is zeroed, which is silence in
        // signed 16-bit PCM, before looping starts.
        result = buffer_->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER);
        if (FAILED(result)) fail("Lock", result);
        if (first) ZeroMemory(first, firstBytes);
        if (second) ZeroMemory(second, secondBytes);
        buffer_->Unlock(first, firstBytes, second, secondBytes);

        result = buffer_->Play(0, 0, DSBPLAY_LOOPING);
        if (FAILED(result)) fail("Play", result);
        // The values are discarded. Asking once here makes a device that cannot report its
        // position fail during opening, where the audio system can carry on without sound, and not
        // later on the mixing thread.
        DWORD play = 0, write = 0;
        result = buffer_->GetCurrentPosition(&play, &write);
        if (FAILED(result)) fail("GetCurrentPosition", result);
    }

    // A lost buffer comes back playing, or waits for the next wake.
    bool restore() {
        // Restoring gives back the memory but neither the old samples nor the playing state, hence
        // the new Play call.
        if (FAILED(buffer_->Restore())) return false;
        buffer_->Play(0, 0, DSBPLAY_LOOPING);
        return true;
    }

    // Copes with a partly opened object, since each member is tested and then nulled. Buffers go
    // before the device, and the library goes last because the code of these objects lives in it.
    void release() noexcept {
        if (buffer_) {
            buffer_->Stop();
            buffer_->Release();
            buffer_ = nullptr;
        }
        if (primary_) {
            primary_->Release();
            primary_ = nullptr;
        }
        if (sound_) {
            sound_->Release();
            sound_ = nullptr;
        }
        if (library_) {
            FreeLibrary(library_);
            library_ = nullptr;
        }
    }

    std::uint32_t bytes_;
    HMODULE library_ = nullptr;
    IDirectSound8* sound_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    // The looping secondary buffer. Once the constructor has succeeded it is non-null until
    // release(), so cursors() and lock() use it unchecked.
    IDirectSoundBuffer* buffer_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioOutput> openDirectSound(void* window, unsigned rate) {
    return std::make_unique<DirectSoundOutput>(static_cast<HWND>(window), rate);
}

OutputOpener directSoundOpener(void* window) {
    // The window handle is captured by value and used only when the opener is called, so the
    // window must still exist then.
    return [window](unsigned rate) { return openDirectSound(window, rate); };
}

}  // namespace velk::audio
