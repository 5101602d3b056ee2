#pragma once
// The base of the engine's modes and the request by which a mode names its
// successor. The main loop takes a request after the mode's update, destroys
// the old mode and only then builds the new one.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velk::app {

struct ModeRequest {
    std::string mode;       // "menu", "movie", "race", "track", "car" or "quit"
    std::string track;      // decimal track number; empty = the run options' track
    bool reverse = false;
    bool returnToMenu = false;
    std::string event;      // empty = the run options' event
    std::string car;        // empty = the run options' car
    bool hasLevels = false;
    std::array<int32_t, 11> levels{};
    std::vector<std::pair<uint8_t, uint32_t>> carParts;
    bool careerEvent = false;
    bool openCareer = false;
    std::vector<std::string> movies;            // full paths, for "movie"
    std::shared_ptr<const ModeRequest> next;    // for "movie": what follows
};

ModeRequest plainRequest(std::string mode);

class Mode {
public:
    virtual ~Mode() = default;
    virtual const char* name() const = 0;
    virtual void update(float dt) = 0;
    virtual void draw() = 0;
    virtual uint32_t clearColor() const { return 0xFF000000u; }
    virtual void releaseDeviceResources() {}
    virtual bool capturesMouse() const { return false; }

    // Stores a copy, replacing a request that is still pending: only the last
    // request of a frame is acted on.
    void requestMode(const ModeRequest& request) { pending = request; }
    std::optional<ModeRequest> takePending() { return std::exchange(pending, std::nullopt); }

    std::optional<ModeRequest> pending;
};

}  // namespace velk::app
