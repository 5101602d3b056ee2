#include "tools/gamegen/demo_career.h"

#include "engine/data/name_hash.h"

#include <string>

namespace velk::gamegen {
namespace {

// Every race is one lap of a short track: the circuit of the city, and its
// straight open route for the kinds that run from A to B.
constexpr std::int16_t kCircuit = 1001;
constexpr std::int16_t kStraight = 1002;

EventOpponentEntry opponent(std::string name, std::string_view preset, std::int16_t skill) {
    EventOpponentEntry o;
    o.name = std::move(name);
    o.presetKey = presetKeyOf(preset);
    o.skill = {skill, static_cast<std::int16_t>(skill + 1), static_cast<std::int16_t>(skill + 2)};
    return o;
}

EventEntry event(std::uint32_t number, std::uint32_t category, std::uint32_t type, std::vector<EventStageEntry> stages,
                 std::array<float, 3> cash) {
    EventEntry e;
    e.number = number;
    e.category = category;
    e.type = type;
    e.stages = std::move(stages);
    e.cash = cash;
    e.trafficLevel = 1;
    e.raceValue300 = 1.0f;
    e.raceValues316 = {0.8f, 1.0f, 1.2f};
    return e;
}

EventStageEntry lap(std::int16_t track, std::uint8_t reverse = 0) { return {track, 1, reverse}; }

EventUnlockEntry upgrade(std::int32_t code, std::int32_t level) { return {0, code, level}; }

struct Title {
    std::uint32_t number;
    const char* title;
};

constexpr Title kTitles[] = {
    {0, "Erste Runde"},   {1, "Nordring"},       {2, "Hafensprint"},   {3, "Viertelmeile"},
    {4, "Altstadt quer"}, {5, "Gegen die Uhr"},  {6, "Ausscheidung"},  {7, "Notgroschen"},
    {8, "Notgroschen II"}, {9, "Stadtpokal"},    {50, "Nachtrunde"},   {51, "Hafenmeile"},
    {52, "Notgroschen III"}, {53, "Meisterschaft"}, {80, "Ueberholspur"}, {81, "Querstand"},
    {113, "Finale"},
};

}  // namespace

std::vector<EventEntry> demoCareerEvents() {
    std::vector<EventEntry> events;

    // Event 0 opens the career: its cash is the starting money.
    EventEntry start = event(0, 0, 0, {lap(kCircuit)}, {5000, 4000, 3000});
    start.movieBefore = "intro";
    start.rewards = {upgrade(16, 1), {3, kCircuit, 0}};
    events.push_back(start);

    // First tier: one event of every kind, opened by event 0.
    EventEntry circuit = event(1, 0, 0, {lap(kCircuit)}, {500, 400, 300});
    circuit.prerequisites = {0};
    circuit.opponents = {opponent("Jana", "RIVAL_RED", 0)};
    circuit.rewards = {upgrade(21, 1)};
    events.push_back(circuit);

    EventEntry sprint = event(2, 0, 2, {lap(kStraight)}, {500, 400, 300});
    sprint.prerequisites = {0};
    sprint.opponents = {opponent("Milo", "RIVAL_BLUE", 0), opponent("Geist", kDemoUnknownPreset, 0)};
    sprint.rewards = {upgrade(18, 1), {2, static_cast<std::int32_t>(nameHash("FALKE")), 0}};
    events.push_back(sprint);

    EventEntry drag = event(3, 2, 1, {lap(kStraight)}, {500, 400, 300});
    drag.prerequisites = {1};
    drag.opponents = {opponent("Milo", "RIVAL_BLUE", 0)};
    drag.rewards = {upgrade(22, 1)};
    events.push_back(drag);

    EventEntry drift = event(4, 3, 3, {lap(kCircuit)}, {500, 400, 300});
    drift.prerequisites = {2};
    drift.rewards = {upgrade(24, 1), {3, kStraight, 0}};
    events.push_back(drift);

    EventEntry trial = event(5, 0, 4, {lap(kStraight)}, {500, 400, 300});
    trial.prerequisites = {3, 4};
    trial.prerequisiteRule = 1;  // either will do
    trial.targetTime = {120.0f, 100.0f, 90.0f};
    trial.rewards = {upgrade(23, 1)};
    events.push_back(trial);

    EventEntry knockout = event(6, 0, 5, {lap(kCircuit)}, {500, 400, 300});
    knockout.prerequisites = {3, 4, 5};
    knockout.opponents = {opponent("Jana", "RIVAL_RED", 0), opponent("Milo", "RIVAL_BLUE", 0),
                          opponent(std::string(), "BOSS", 1)};
    // The kind-5 entry is kept and never asked for.
    knockout.rewards = {upgrade(19, 1), upgrade(20, 1), upgrade(17, 1), {5, 7, 0}};
    knockout.movieWon = "ko_won";
    knockout.movieLost = "ko_lost";
    events.push_back(knockout);

    // Safety races pay by the tier the career has reached; their cash here is
    // replaced when the money safety net opens them. Three are too few for
    // the championship, so the net also has to start them over.
    for (std::uint32_t number : {7u, 8u, 52u}) {
        EventEntry safety = event(number, 8, 0, {lap(kCircuit)}, {100, 100, 100});
        safety.trafficLevel = 0;
        events.push_back(safety);
    }

    EventEntry cup = event(9, 1, 0, {lap(kCircuit), lap(kCircuit), lap(kCircuit)}, {2000, 1500, 1200});
    cup.prerequisites = {6, -1};  // a negative number names no event
    cup.prerequisiteRule = 1;
    cup.opponents = {opponent("Jana", "RIVAL_RED", 1), opponent("Milo", "RIVAL_BLUE", 1)};
    cup.rewards = {upgrade(16, 2), upgrade(21, 2)};
    events.push_back(cup);

    // Second tier.
    EventEntry night = event(50, 0, 0, {lap(kCircuit)}, {1000, 800, 600});
    night.prerequisites = {9};
    night.opponents = {opponent("Rex", "BOSS", 2)};
    night.rewards = {upgrade(18, 2), upgrade(22, 2)};
    events.push_back(night);

    EventEntry mile = event(51, 2, 1, {lap(kStraight)}, {1000, 800, 600});
    mile.prerequisites = {9};
    mile.opponents = {opponent("Rex", "BOSS", 2)};
    mile.rewards = {upgrade(24, 2), upgrade(23, 2)};
    events.push_back(mile);

    EventEntry championship =
        event(53, 1, 0, {lap(kCircuit), lap(kCircuit, 1), lap(kCircuit)}, {3000, 2500, 2000});
    championship.prerequisites = {50, 51};
    championship.prerequisiteRule = 2;  // any value but 1 needs them all
    championship.opponents = {opponent("Jana", "RIVAL_RED", 2), opponent("Rex", "BOSS", 2),
                              opponent("Geist", kDemoUnknownPreset, 2)};
    championship.rewards = {upgrade(19, 2), upgrade(20, 2), upgrade(17, 2), upgrade(16, 3)};
    championship.trafficLevel = 2;
    events.push_back(championship);

    // Third tier and the final.
    EventEntry overtaking = event(80, 0, 2, {lap(kStraight)}, {2000, 1500, 1200});
    overtaking.prerequisites = {53};
    overtaking.opponents = {opponent("Rex", "BOSS", 3)};
    overtaking.rewards = {upgrade(21, 3), upgrade(18, 3), upgrade(22, 3)};
    events.push_back(overtaking);

    EventEntry sideways = event(81, 3, 3, {lap(kCircuit)}, {2000, 1500, 1200});
    sideways.prerequisites = {53};
    sideways.rewards = {upgrade(24, 3), upgrade(23, 3), upgrade(19, 3)};
    events.push_back(sideways);

    EventEntry final = event(113, 0, 0, {lap(kCircuit)}, {6000, 5000, 4000});
    final.prerequisites = {80, 81};
    final.opponents = {opponent("Rex", "BOSS", 3), opponent("Jana", "RIVAL_RED", 3)};
    final.rewards = {upgrade(20, 3), upgrade(17, 3)};
    final.movieWon = "thx_logo";
    events.push_back(final);
    return events;
}

// Level 1 of all nine categories costs 4800 and the six level-2 upgrades
// open before the championship 4500: a little more than the events pay, so
// safety races make up the difference.
std::vector<UpgradePriceEntry> demoCareerPrices() {
    return {
        {16, {400, 700, 1500}}, {21, {500, 800, 1500}}, {18, {500, 700, 1500}},
        {22, {600, 800, 1500}}, {24, {500, 700, 1500}}, {23, {600, 800, 1500}},
        {19, {500, 800, 1500}}, {20, {600, 800, 1500}}, {17, {600, 800, 1500}},
    };
}

std::vector<PresetEntry> demoCareerPresets() {
    return {
        {"FALKE", "RIVAL_RED", {{0, 0x1001}, {6, 0x2002}, {18, 0x3003}}},
        {"KESTREL", "RIVAL_BLUE", {{0, 0x1011}, {23, 0x2012}}},
        {"TEMPEST", "BOSS", {{0, 0x1021}, {6, 0x2022}, {15, 0x3023}, {23, 0x4024}}},
    };
}

void addDemoCareerTexts(LanguageFileContent& content) {
    for (const Title& t : kTitles) {
        const std::string key = "EVENT_" + std::to_string(t.number);
        content.entries.push_back(languageEntry(key + "_TITLE", t.title));
        content.entries.push_back(languageEntry(key + "_DESCRIPTION", std::string("Career event ") + t.title));
    }
}

}  // namespace velk::gamegen
