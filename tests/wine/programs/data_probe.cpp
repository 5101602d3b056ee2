// velk-data-probe -data <game folder>: reads the global database, the career,
// the English texts and track 1001's routes of a game folder with the
// engine's readers and logs what it found, so the Windows build of the readers
// is checked on real files.
#include "common/log.h"
#include "common/paths.h"
#include "common/wide_text.h"
#include "tests/wine/programs/probe_arguments.h"
#include "engine/data/ai_tuning.h"
#include "engine/data/career_events.h"
#include "engine/data/file_access.h"
#include "engine/data/language_table.h"
#include "engine/data/opponent_presets.h"
#include "engine/data/track_list.h"
#include "engine/data/track_routes.h"
#include "engine/data/upgrade_prices.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace velk;
    const std::string game = valueAfter(probeArguments(), "-data");
    openLog(joinPath(exeFolder(), "velk.log"));
    try {
        const ChunkFile global = loadChunkFile(joinPath(game, "Global\\GLOBALB.BUN"));
        const auto tracks = loadTrackList(global);
        logLine("Strecken: %u, 1001 %s", static_cast<unsigned>(tracks.size()), findTrack(tracks, 1001) ? "da" : "fehlt");
        // Values from the start, the middle and the end of the block: a reader
        // that took the wrong offset or stride shows other numbers.
        const auto& tuning = loadRacerAITuning(global).values;
        logLine("KI-Werte: [2] %.2f, [3] %.4f, [237] %.2f, [258] %.2f, [521] %.2f", tuning[2], tuning[3], tuning[237],
                tuning[258], tuning[521]);
        const ChunkFile frontEnd = loadChunkFile(joinPath(game, "FrontEnd\\FrontB.lzc"));
        logLine("Karriere: %u Events, %u Preise, %u Vorgaben, %u Menüstrecken",
                static_cast<unsigned>(loadCareerEvents(frontEnd).size()),
                static_cast<unsigned>(loadCareerCompanion(frontEnd).size()),
                static_cast<unsigned>(loadPresets(frontEnd).size()),
                static_cast<unsigned>(loadFrontEndTrackTable(frontEnd).size()));
        const LanguageTable english = LanguageTable::load(loadChunkFile(languageFilePath(game, "English")));
        logLine("Texte: %u", static_cast<unsigned>(english.size()));
        const RouteNetwork routes = loadRoutes(loadChunkFile(joinPath(game, "Tracks\\TRACKB1001.lzc")));
        logLine("Routen: %u, Knoten %u, Zonen %u, Marker %u", static_cast<unsigned>(routes.routes.size()),
                static_cast<unsigned>(routes.nodes.size()), static_cast<unsigned>(routes.zones.size()),
                static_cast<unsigned>(routes.markers.size()));
        return 0;
    } catch (const std::exception& error) {
        logLine("Fehler: %s", error.what());
        return 1;
    }
}
