#pragma once
// Building the modes. `createMode` holds what every build shares (the log line,
// the track text, the race request's defaults); a `ModeFactory` constructs the
// concrete mode objects.
#include "engine/app/mode.h"

#include <memory>
#include <string>

namespace velk::app {

struct AppContext;

class ModeFactory {
public:
    virtual ~ModeFactory() = default;
    // A mode that this program does not carry raises an error naming it, so
    // the switch falls back as it does for any failed build.
    virtual std::unique_ptr<Mode> makeMenu(AppContext& context, const ModeRequest& request);
    virtual std::unique_ptr<Mode> makeRace(AppContext& context, const ModeRequest& request);
    virtual std::unique_ptr<Mode> makeTrack(AppContext& context, const std::string& track);
    virtual std::unique_ptr<Mode> makeCar(AppContext& context);
    virtual std::unique_ptr<Mode> makeMovie(AppContext& context, const ModeRequest& request);
};

std::unique_ptr<Mode> createMode(AppContext& context, const ModeRequest& request, ModeFactory& factory);

}  // namespace velk::app
