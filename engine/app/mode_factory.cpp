/*
 * Turns a mode request into a mode object. createMode logs the request, fills gaps from the run
 * options and calls the matching factory method. The base factory methods throw, so a derived
 * factory overrides just the modes it can build. Unsupported and unknown modes both end in a
 * std::runtime_error.
 */
#include "engine/app/mode_factory.h"

#include "common/log.h"
#include "engine/app/app_context.h"

#include <stdexcept>

namespace velk::app {
namespace {

[[noreturn]] void notCarried(const char* name) {
    throw std::runtime_error(std::string("Modus ") + name + " ist in diesem Programm nicht enthalten");
}

}  // namespace

std::unique_ptr<Mode> ModeFactory::makeMenu(AppContext&, const ModeRequest&) { notCarried("menu"); }
std::unique_ptr<Mode> ModeFactory::makeRace(AppContext&, const ModeRequest&) { notCarried("race"); }
std::unique_ptr<Mode> ModeFactory::makeTrack(AppContext&, const std::string&) { notCarried("track"); }
std::unique_ptr<Mode> ModeFactory::makeCar(AppContext&) { notCarried("car"); }
std::unique_ptr<Mode> ModeFactory::makeMovie(AppContext&, const ModeRequest&) { notCarried("movie"); }

std::unique_ptr<Mode> createMode(AppContext& context, const ModeRequest& request, ModeFactory& factory) {
    const std::string track = request.track.empty() ? context.options.track : request.track;
    const bool withTrack = request.mode == "race" || request.mode == "track";
    logLine("Modus %s%s%s", request.mode.c_str(), withTrack ? ", Strecke " : "", withTrack ? track.c_str() : "");

    if (request.mode == "menu") return factory.makeMenu(context, request);
    if (request.mode == "race") {
        // The request is const, so the defaults go into a copy. Only empty fields are filled: a
        // request that names its own car keeps it.
        ModeRequest race = request;
        race.track = track;
        if (race.event.empty()) race.event = context.options.event;
        if (race.car.empty()) race.car = context.options.car;
        return factory.makeRace(context, race);
    }
    if (request.mode == "track") return factory.makeTrack(context, track);
    if (request.mode == "car") return factory.makeCar(context);
    if (request.mode == "movie") return factory.makeMovie(context, request);
    // "quit" would land here too, so callers must handle it before calling createMode.
    throw std::runtime_error("Unbekannter Modus " + request.mode);
}

}  // namespace velk::app
