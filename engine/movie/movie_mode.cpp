/*
 * Connects the movie sequence to Direct3D 9 and the mixer. Each update lets the sequence decode
 * what is due; it hands pictures to Screen, which converts them into a texture, and the sound
 * track to Sound, whose playing position flows back to pace the pictures. Drawing only repeats the
 * last converted picture, so it may run more often than pictures arrive. When the sequence reports
 * its end, the mode requests the one that follows.
 */
#include "engine/movie/movie_mode.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/pcm_source.h"
#include "engine/render/com_ptr.h"
#include "engine/render/d3d9_device.h"
#include "engine/render/game_window.h"
#include "engine/render/presentation.h"
#include "engine/render/win32_game_window.h"
#include "engine/movie/movie_sequence.h"

#include <d3d9.h>

#include <stdexcept>

namespace velk::app {

// The pictures in one managed texture, drawn over the presented picture.
class MovieMode::Screen final : public MovieScreen {
public:
    explicit Screen(IDirect3DDevice9* device) : device_(device) {}

    void open(int width, int height) override {
        // A new texture holds no picture yet, so drawing is held back until show has filled it.
        texture_.reset();
        shown_ = false;
        if (FAILED(device_->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_X8R8G8B8,
                                          D3DPOOL_MANAGED, texture_.put(), nullptr)))
            throw std::runtime_error("Videotextur nicht anlegbar");
        width_ = width;
        height_ = height;
    }

    void show(const MadFrame& frame) override {
        // A picture of another size gets a texture of its own size, so the
        // conversion never writes past the locked rows.
        if (!texture_ || frame.width != width_ || frame.height != height_) open(frame.width, frame.height);
        D3DLOCKED_RECT locked;
        // A failed lock drops this picture and leaves the texture and its shown state as they
        // were.
        if (FAILED(texture_->LockRect(0, &locked, nullptr, 0))) return;
        // The row pitch may exceed four bytes per pixel times the width, so it is passed on
        // instead of being computed.
        convertFrame(frame, static_cast<std::uint8_t*>(locked.pBits), static_cast<std::size_t>(locked.Pitch));
        texture_->UnlockRect(0);
        shown_ = true;
    }

    void close() override {
        texture_.reset();
        shown_ = false;
    }

    void draw(int backWidth, int backHeight) {
        if (!texture_ || !shown_) return;
        const RectF r = presentedRect(static_cast<float>(backWidth), static_cast<float>(backHeight), false);
        struct Vertex {
            float x, y, z, rhw, u, v;
        };
        // Direct3D 9 puts pixel centres at whole coordinates, so the quad moves by half a pixel to
        // line texels up with pixels: a span of 0 to 640 becomes -0.5 to 639.5.
        const float left = r.x - 0.5f, top = r.y - 0.5f, right = r.x + r.width - 0.5f, bottom = r.y + r.height - 0.5f;
        const Vertex quad[4] = {
            {left, top, 0, 1, 0, 0}, {right, top, 0, 1, 1, 0}, {left, bottom, 0, 1, 0, 1}, {right, bottom, 0, 1, 1, 1}};
        IDirect3DDevice9* d = device_;
        // The quad uses the fixed pipeline. Every state it depends on is set here, because other
        // drawing may have left different values.
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetTexture(0, texture_.get());
        // Stage 0 passes the texture through without the vertex colour, which these vertices lack,
        // and stage 1 ends the chain.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        // Clamping keeps the linear filter from blending in the opposite edge at the picture's
        // border.
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // The vertices are already in screen coordinates, so no matrices apply; the layout must
        // match Vertex.
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        d->SetTexture(0, nullptr);
    }

private:
    IDirect3DDevice9* device_;
    ComPtr<IDirect3DTexture9> texture_;
    int width_ = 0, height_ = 0;
    bool shown_ = false;
};

// The sound track as one voice of the speech-and-movie group, alone in the
// mixer.
class MovieMode::Sound final : public MovieSound {
public:
    explicit Sound(audio::AudioSystem& audio) : audio_(audio) {}

    bool available() const override { return audio_.mixer() != nullptr; }

    void play(audio::PcmSound sound) override { voice_ = audio_.playMovieSound(std::move(sound)); }

    std::optional<double> position() const override {
        // Without a position the player stops correcting its clock and runs on the step time
        // alone, so pictures can outlast the sound. The rate test also guards the division below.
        if (!voice_ || voice_->finished() || voice_->sourceRate() == 0) return std::nullopt;
        return static_cast<double>(voice_->framesTaken()) / voice_->sourceRate();
    }

    void stop() override {
        if (voice_) voice_->stop();
        voice_.reset();
    }

private:
    audio::AudioSystem& audio_;
    std::shared_ptr<audio::Voice> voice_;
};

MovieMode::MovieMode(AppContext& context, const ModeRequest& request)
    : context_(context),
      next_(request.next ? *request.next : plainRequest("menu")),
      screen_(std::make_unique<Screen>(direct3dOf(context.device))),
      sound_(std::make_unique<Sound>(context.audio)) {
    // Nothing else sounds under a movie.
    context.audio.enterMovie();
    // Escape skips a movie, so it must not close the window meanwhile; the destructor switches
    // this back on.
    context.window.escapeCloses = false;
    if (auto* window = dynamic_cast<Win32GameWindow*>(&context.window)) window->setTitle("velk");
    // The sequence opens its first movie while being constructed, so the screen and the sound must
    // exist before it.
    sequence_ = std::make_unique<MovieSequence>(request.movies, context.window, *screen_, *sound_,
                                                context.options.speed == 1.0f);
}

MovieMode::~MovieMode() {
    // Closing the sequence stops the voice and releases the texture through the screen and the
    // sound, so it goes while both still exist.
    sequence_.reset();
    context_.window.escapeCloses = true;
}

void MovieMode::update(float dt) {
    // The sequence returns true in one step only, so the next mode is requested once.
    if (sequence_->update(dt)) requestMode(next_);
}

void MovieMode::draw() { screen_->draw(context_.device.backBufferWidth(), context_.device.backBufferHeight()); }

}  // namespace velk::app
