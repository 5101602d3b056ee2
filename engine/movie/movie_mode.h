#pragma once
// The mode "movie": plays the request's movie files one after another, the
// pictures as one texture in the presented picture and the sound through the
// mixer, and then hands over to the request that follows them.
#include "engine/app/app_context.h"
#include "engine/app/mode.h"

#include <cstdint>
#include <memory>

namespace velk {
class MovieSequence;
}

namespace velk::app {

class MovieMode final : public Mode {
public:
    MovieMode(AppContext& context, const ModeRequest& request);
    ~MovieMode() override;

    const char* name() const override { return "movie"; }
    void update(float dt) override;
    void draw() override;
    std::uint32_t clearColor() const override { return 0xFF000000u; }
    // The texture is in the managed pool and survives a reset.
    void releaseDeviceResources() override {}
    bool capturesMouse() const override { return false; }

private:
    class Screen;
    class Sound;

    AppContext& context_;
    ModeRequest next_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<MovieSequence> sequence_;
};

}  // namespace velk::app
