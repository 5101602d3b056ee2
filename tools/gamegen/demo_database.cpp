#include "tools/gamegen/demo_database.h"

#include "tools/gamegen/ai_tuning_writer.h"
#include "tools/gamegen/career_events_writer.h"
#include "tools/gamegen/demo_career.h"
#include "tools/gamegen/demo_garage.h"
#include "tools/gamegen/demo_tracks.h"
#include "tools/gamegen/city_layout.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/jdlz_encoder.h"
#include "tools/gamegen/opponent_presets_writer.h"
#include "tools/gamegen/track_list_writer.h"
#include "tools/gamegen/track_routes_writer.h"
#include "tools/gamegen/upgrade_prices_writer.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace velk::gamegen {
namespace {

// The front end's value of a track: one bit per quick-race mode number the
// track offers (0 circuit, 1 sprint, 2 knockout, 3, 5 drag, 6 drift). No
// track offers mode 3, so the mode screen leaves it out.
constexpr std::int32_t modes(std::initializer_list<int> numbers) {
    std::int32_t bits = 0;
    for (int n : numbers) bits |= 1 << n;
    return bits;
}

TrackEntry track(std::int16_t number, std::string name, std::string region, std::int32_t modeBits) {
    TrackEntry t;
    t.name = std::move(name);
    t.text32 = "TRACKB" + std::to_string(number);
    t.region = std::move(region);
    t.text72 = "Demo";
    t.number = number;
    t.value116 = modeBits;
    return t;
}

std::vector<TrackEntry> demoTracks() {
    return {
        track(1001, "Nordring", "NORD", modes({0, 1, 2})),
        track(1002, "Hafenkante", "HAFEN", modes({0, 1, 5})),
        track(1003, "Altstadt", "ALTSTADT", modes({0, 6})),
        track(1004, "Bergstrasse", "NORD", modes({1, 5})),
        track(35, "Werksgelaende", "HAFEN", modes({0, 2, 6})),
    };
}

std::vector<float> demoTuning() {
    std::vector<float> v(523, 0.0f);
    // Catch-up curves: (distance, value) pairs from 200 m behind to 200 m ahead,
    // faster behind the player and slower ahead of him. The race adds them to
    // a factor of 1, so 0 leaves a car as it is; the place tables add nothing.
    for (int table = 0; table < 8; ++table) {
        for (int pair = 0; pair < 11; ++pair) {
            const float distance = -200.0f + 40.0f * static_cast<float>(pair);
            v[static_cast<std::size_t>(table * 22 + pair * 2)] = distance;
            v[static_cast<std::size_t>(table * 22 + pair * 2 + 1)] = -distance / 2000.0f;
        }
    }
    for (int level = 0; level < 10; ++level) {
        v[static_cast<std::size_t>(237 + 21 * level)] = 12.0f - static_cast<float>(level) * 0.5f;
        v[static_cast<std::size_t>(243 + 21 * level)] = 5.0f;
    }
    v[521] = 1.0f;
    return v;
}

}  // namespace

void writeDemoGlobalTables(ChunkWriter& w) {
    // The track list at the top level serves the front end's reader as well.
    const std::vector<TrackEntry> tracks = demoTracks();
    writeTrackList(w, tracks);
    const std::vector<float> tuning = demoTuning();
    writeRacerAITuning(w, tuning);
    // The cars: car table, part database and materials.
    writeDemoGarage(w);
}

void writeDemoFrontEndTables(ChunkWriter& w) {
    const std::vector<TrackEntry> tracks = demoTracks();
    writeTrackList(w, tracks);
    const std::vector<UpgradePriceEntry> prices = demoCareerPrices();
    writeUpgradePrices(w, prices);
    const std::vector<PresetEntry> presets = demoCareerPresets();
    writePresets(w, presets);
    // The events sit in a container, as the readers find them at any depth.
    const std::vector<EventEntry> events = demoCareerEvents();
    w.begin(0x80034A00);
    writeCareerEvents(w, std::span(events).first(4));
    writeCareerEvents(w, std::span(events).subspan(4));
    w.end();
}

LanguageFileContent demoEnglishTexts() {
    LanguageFileContent content;
    // 384 entries: the Latin-1 range as itself and a second page reached with
    // the lead byte 0x84, so the demo texts exercise both decoding paths.
    for (std::uint16_t i = 0; i < 256; ++i) content.codeTable.push_back(i);
    for (std::uint16_t i = 0; i < 128; ++i) content.codeTable.push_back(static_cast<std::uint16_t>(0x2100 + i));

    for (const TrackEntry& t : demoTracks())
        content.entries.push_back(languageEntry("TRACK_NAME_" + std::to_string(t.number), t.name));
    addDemoCareerTexts(content);
    content.entries.push_back(languageEntry("BUTTON_OK", "OK"));
    content.entries.push_back(languageEntry("BUTTON_BACK", "Back"));
    content.entries.push_back(languageEntry("BUTTON_CONTINUE", "Continue"));
    content.entries.push_back(languageEntry("BUTTON_QUIT", "Quit"));
    // 0xE9 through the table (é); 0x84 0x22 selects entry 256 + 0x22, U+2122.
    content.entries.push_back(languageEntry("GAME_TITLE", "Kaldora Caf\xE9 Racer\x84\x22"));
    return content;
}

void writeDemoDatabase(const std::filesystem::path& root) {
    auto toText = [](const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };

    ChunkWriter global;
    writeDemoGlobalTables(global);
    writeGameFile(root, "Global\\GLOBALB.BUN", toText(global.finish()));

    ChunkWriter frontEnd;
    writeDemoFrontEndTables(frontEnd);
    writeJdlzGameFile(root, "FrontEnd\\FrontB.lzc", frontEnd.finish());

    writeGameFile(root, "Languages\\English.bin", toText(languageFile(demoEnglishTexts())));

    ChunkWriter track;
    writeDemoTrack1001Routes(track);
    writeJdlzGameFile(root, "Tracks\\TRACKB1001.lzc", track.finish());
    ChunkWriter track1002;
    writeDemoTrack1002Routes(track1002);
    writeJdlzGameFile(root, "Tracks\\TRACKB1002.lzc", track1002.finish());
}

}  // namespace velk::gamegen
