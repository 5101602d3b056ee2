#include "tools/gamegen/demo_database.h"

#include "tools/gamegen/ai_tuning_writer.h"
#include "tools/gamegen/career_events_writer.h"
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
// track offers (0 circuit, 1 sprint, 2 knockout, 3, 5 drag, 6 drift).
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
        track(1001, "Nordring", "NORD", modes({0, 1, 2, 3})),
        track(1002, "Hafenkante", "HAFEN", modes({0, 1, 5})),
        track(1003, "Altstadt", "ALTSTADT", modes({0, 6})),
        track(1004, "Bergstrasse", "NORD", modes({1, 5})),
        track(35, "Werksgelaende", "HAFEN", modes({0, 2, 6})),
    };
}

// Upgrade category codes in the order of the career's category index.
constexpr std::int32_t kUpgradeCodes[9] = {16, 21, 18, 22, 24, 23, 19, 20, 17};

std::vector<float> demoTuning() {
    std::vector<float> v(523, 0.0f);
    // Catch-up curves: (distance, value) pairs from 200 m behind to 200 m ahead,
    // faster behind the player and slower ahead of him.
    for (int table = 0; table < 8; ++table) {
        for (int pair = 0; pair < 11; ++pair) {
            const float distance = -200.0f + 40.0f * static_cast<float>(pair);
            v[static_cast<std::size_t>(table * 22 + pair * 2)] = distance;
            v[static_cast<std::size_t>(table * 22 + pair * 2 + 1)] = 1.0f - distance / 2000.0f;
        }
    }
    for (int i = 176; i < 208; ++i) v[static_cast<std::size_t>(i)] = 1.0f;
    for (int level = 0; level < 10; ++level) {
        v[static_cast<std::size_t>(237 + 21 * level)] = 12.0f - static_cast<float>(level) * 0.5f;
        v[static_cast<std::size_t>(243 + 21 * level)] = 5.0f;
    }
    v[521] = 1.0f;
    return v;
}

std::vector<PresetEntry> demoPresets() {
    return {
        {"FALKE", "RIVAL_RED", {{0, 0x1001}, {6, 0x2002}, {18, 0x3003}}},
        {"KESTREL", "RIVAL_BLUE", {{0, 0x1011}, {23, 0x2012}}},
        {"TEMPEST", "BOSS", {{0, 0x1021}, {6, 0x2022}, {15, 0x3023}, {23, 0x4024}}},
    };
}

EventOpponentEntry opponent(std::string name, std::string_view preset, std::int16_t skill) {
    EventOpponentEntry o;
    o.name = std::move(name);
    o.presetKey = presetKeyOf(preset);
    o.skill = {static_cast<std::int16_t>(skill - 10), skill, static_cast<std::int16_t>(skill + 10)};
    return o;
}

EventEntry event(std::uint32_t number, std::uint32_t category, std::uint32_t type, std::vector<EventStageEntry> stages) {
    EventEntry e;
    e.number = number;
    e.category = category;
    e.type = type;
    e.stages = std::move(stages);
    e.cash = {1500.0f, 1000.0f, 800.0f};
    e.trafficLevel = 1;
    e.raceValue300 = 1.0f;
    e.raceValues316 = {0.8f, 1.0f, 1.2f};
    return e;
}

std::vector<EventEntry> demoEvents() {
    std::vector<EventEntry> events;

    // Event 0 opens the career; its cash is the starting money.
    EventEntry start = event(0, 0, 0, {{1001, 2, 0}});
    start.cash = {5000.0f, 4000.0f, 3000.0f};
    start.movieBefore = "intro";
    start.opponents = {opponent("Jana", "RIVAL_RED", 40)};
    start.rewards = {{0, 16, 1}, {3, 1002, 0}};
    events.push_back(start);

    EventEntry sprint = event(1, 0, 2, {{1002, 1, 0}});
    sprint.prerequisites = {0};
    sprint.opponents = {opponent("Jana", "RIVAL_RED", 45), opponent("Milo", "RIVAL_BLUE", 50)};
    sprint.rewards = {{0, 21, 1}, {0, 18, 1}};
    events.push_back(sprint);

    EventEntry drag = event(2, 2, 1, {{1004, 1, 0}});
    drag.prerequisites = {0};
    drag.opponents = {opponent("Milo", "RIVAL_BLUE", 50)};
    drag.rewards = {{0, 22, 1}};
    events.push_back(drag);

    EventEntry drift = event(3, 3, 3, {{1003, 3, 0}});
    drift.prerequisites = {1, 2};
    drift.prerequisiteRule = 1;
    drift.rewards = {{0, 24, 1}, {3, 1003, 0}};
    events.push_back(drift);

    EventEntry trial = event(4, 0, 4, {{1001, 1, 1}});
    trial.prerequisites = {1, -1};
    trial.targetTime = {95.0f, 85.0f, 75.0f};
    trial.rewards = {{0, 23, 1}};
    events.push_back(trial);

    EventEntry knockout = event(5, 0, 5, {{35, 3, 0}});
    knockout.prerequisites = {3, 4};
    knockout.opponents = {opponent("Jana", "RIVAL_RED", 55), opponent("Milo", "RIVAL_BLUE", 60),
                          opponent("Rex", "BOSS", 65)};
    knockout.rewards = {{0, 19, 1}, {0, 20, 1}, {0, 17, 1}, {0, 16, 2}, {2, 0x1234, 0}};
    knockout.movieWon = "ko_won";
    knockout.movieLost = "ko_lost";
    events.push_back(knockout);

    // A tournament over every kind of stage, including a lap count of 0.
    EventEntry tournament = event(6, 1, 0,
                                  {{1001, 2, 0}, {1002, 0, 0}, {1003, 1, 1}, {1004, 1, 0}, {35, 2, 0},
                                   {1001, 3, 1}, {1002, 1, 1}, {1003, 2, 0}});
    tournament.prerequisites = {5};
    tournament.opponents = {opponent("Rex", "BOSS", 70)};
    tournament.rewards = {{0, 16, 3}};
    tournament.trafficLevel = 3;
    events.push_back(tournament);

    EventEntry safety = event(7, 8, 0, {{1001, 1, 0}});
    safety.cash = {750.0f, 500.0f, 400.0f};
    safety.trafficLevel = 0;
    events.push_back(safety);
    return events;
}

std::vector<UpgradePriceEntry> demoPrices() {
    std::vector<UpgradePriceEntry> prices;
    for (int i = 0; i < 9; ++i) {
        const std::int32_t base = 500 + 100 * i;
        prices.push_back({kUpgradeCodes[i], {base, base * 2, base * 4}});
    }
    return prices;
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
    const std::vector<UpgradePriceEntry> prices = demoPrices();
    writeUpgradePrices(w, prices);
    const std::vector<PresetEntry> presets = demoPresets();
    writePresets(w, presets);
    // The events sit in a container, as the readers find them at any depth.
    const std::vector<EventEntry> events = demoEvents();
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
    const char* titles[] = {"Erste Runde", "Hafensprint", "Viertelmeile", "Altstadt quer",
                            "Gegen die Uhr", "Ausscheidung", "Meisterschaft", "Notgroschen"};
    for (std::size_t n = 0; n < std::size(titles); ++n) {
        content.entries.push_back(languageEntry("EVENT_" + std::to_string(n) + "_TITLE", titles[n]));
        content.entries.push_back(
            languageEntry("EVENT_" + std::to_string(n) + "_DESCRIPTION", std::string("Career event ") + titles[n]));
    }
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
