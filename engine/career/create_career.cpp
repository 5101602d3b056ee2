// The career at start-up: the event data of the front-end archive and the
// save file or profile store the run uses.
#include "engine/career/career.h"

#include "common/background_run.h"
#include "common/log.h"
#include "common/paths.h"
#include "common/platform.h"
#include "engine/data/file_access.h"

#include <exception>

namespace velk {
namespace {

// A save that cannot be read is moved out of the way of the next save, or,
// when even that fails, left alone for the whole run.
void keepUnusableSave(Career& career, const std::string& path, const std::string& text) {
    if (platform::replaceFileAtomically(path + ".bad", text)) {
        logLine("Karriere: Kopie des unbrauchbaren Spielstands in %s.bad", path.c_str());
        return;
    }
    career.saveBlocked = true;
    logLine("Karriere: Spielstand %s wird in diesem Lauf nicht überschrieben", path.c_str());
}

}  // namespace

std::unique_ptr<Career> createCareer(const RunOptions& options, const std::string& programFolder) {
    CareerState state;
    std::vector<Preset> presets;
    try {
        const ChunkFile frontEnd = loadChunkFile(joinPath(options.dataFolder, "FrontEnd\\FrontB.lzc"));
        state.events = loadCareerEvents(frontEnd);
        state.upgradePrices = loadCareerCompanion(frontEnd);
        presets = loadPresets(frontEnd);
    } catch (const std::exception& error) {
        logLine("Karriere: keine Eventdaten (%s)", error.what());
        return nullptr;
    }
    auto career = std::make_unique<Career>(std::move(state), std::move(presets), options);

    const std::string defaultPath = joinPath(programFolder, "velk-career.txt");
    const bool background = isBackgroundRun();
    if (!options.profiles.empty())
        career->profiles = std::make_unique<ProfileStore>(options.profiles, "");
    else if (options.career.empty() && options.keys.empty() && !background)
        career->profiles = std::make_unique<ProfileStore>(joinPath(programFolder, "velk-profiles"), defaultPath);
    if (career->profiles) {
        logLine("Karriere: Spielerprofile, %u vorhanden", static_cast<unsigned>(career->profiles->count()));
        return career;
    }

    career->savePath = !options.career.empty() ? options.career : background ? std::string() : defaultPath;
    if (career->savePath.empty()) {
        logLine("Karriere: Hintergrundmodus, kein Spielstand");
        return career;
    }
    const std::string& path = career->savePath;
    const std::optional<std::string> text = platform::readTextFile(path);
    if (!text) {
        // A missing file is a new career; one that is there but unreadable is
        // the player's and must survive this run.
        if (platform::fileExists(path)) {
            logLine("Karriere: Spielstand %s nicht lesbar, neue Karriere beim Start", path.c_str());
            career->saveBlocked = true;
        }
        return career;
    }
    if (career->state.fromText(*text)) {
        logLine("Karriere: Spielstand %s, Bargeld %.0f, Auto %s", path.c_str(), static_cast<double>(career->state.cash),
                career->state.car.c_str());
        return career;
    }
    logLine("Karriere: Spielstand %s unbrauchbar (Version oder Prüfsumme), neue Karriere beim Start", path.c_str());
    keepUnusableSave(*career, path, *text);
    return career;
}

}  // namespace velk
