// The automatic career of -event-id and -autocareer: events are chosen and
// driven one after another without a player at the menu.
#include "engine/career/career.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/car_types.h"
#include "engine/data/file_access.h"

#include <stdexcept>

namespace velk {
namespace {

// The category is tested first, so a safety race is named as such whatever its type.
const char* automaticKindName(const CareerEvent& event) {
    if (event.category == kEventCategorySafetyRace) return "safety race";
    if (event.type == kEventTypeTimeTrial) return "time trial";
    return raceKindName(event.type);
}

}  // namespace

app::ModeRequest Career::firstAutomaticRequest() {
    if (state.events.empty()) throw std::runtime_error("No career data (FrontEnd/FrontB.lzc)");
    // Without an active career, one is started with the third car of the table and its price as
    // the cash argument, then saved before any event is chosen.
    if (!state.active) {
        const ChunkFile global = loadChunkFile(joinPath(options_.dataFolder, "Global\\GLOBALB.BUN"));
        const std::vector<CarTypeSummary> cars = loadCarTypeSummaries(global);
        if (cars.size() < 3) throw std::out_of_range("Autotabelle mit weniger als drei Autos");
        state.startNew(cars[2].name, options_.difficulty, static_cast<float>(cars[2].price));
        logLine("Karriere: neue Karriere, Auto %s, Bargeld %.0f", state.car.c_str(), static_cast<double>(state.cash));
        save();
    }
    // A single event is driven only when no automatic run is requested; with both options set, the
    // run wins and the event number is ignored.
    if (options_.eventId >= 0 && options_.autocareer < 1) {
        const auto number = static_cast<std::uint32_t>(options_.eventId);
        // Brings the open events up to date before the status is read. An event that is not open
        // is only logged and still started.
        state.refreshOpenEvents();
        if (state.findEvent(number) != nullptr && state.statusOf(number) != kStatusOpen)
            logLine("Karriere: Event %u ist in diesem Spielstand nicht offen, es wird trotzdem gefahren", number);
        return startEvent(number, options_.difficulty);
    }
    if (options_.autocareer >= 1) return chooseNextAutomaticEvent();
    return app::plainRequest("quit");
}

app::ModeRequest Career::automaticStep(bool eventWasWon, const CareerEvent& event) {
    // A single requested event ends the program after one drive, won or lost, and touches none of
    // the counters.
    if (options_.eventId >= 0 && options_.autocareer < 1) return app::plainRequest("quit");
    ++driven;
    ++(eventWasWon ? won : lost);
    // Counts a subset of won, not a third outcome: driven stays the sum of won and lost.
    if (eventWasWon && countedAsWon_) ++wonByTestSwitch;
    logLine("Autocareer %d/%d: Event %u (%s, %u Etappe(n)) %s%s, Bargeld %.0f, %d %%", driven, options_.autocareer,
            event.number, automaticKindName(event), static_cast<unsigned>(event.stages.size()),
            eventWasWon ? "gewonnen" : "verloren", countedAsWon_ ? " [ALS SIEG GEWERTET, Prüfschalter]" : "",
            static_cast<double>(state.cash), state.completionPercent());
    // Must be compared before lastLostEvent is overwritten. Losing 12 and then 12 again ends the
    // run, while losing 12, 15 and 12 goes on; a win in between clears the memory.
    if (!eventWasWon && event.number == lastLostEvent) return endAutomaticRun("dasselbe Event zweimal verloren");
    lastLostEvent = eventWasWon ? 0 : event.number;
    return chooseNextAutomaticEvent();
}

app::ModeRequest Career::chooseNextAutomaticEvent() {
    if (driven >= options_.autocareer) return endAutomaticRun("Anzahl erreicht");
    const float cashBefore = state.cash;
    // Choosing the next event can also spend cash, so the balance is compared before and after,
    // and a change is saved before the next event starts.
    const std::uint32_t next = state.nextAutocareerEvent();
    if (state.cash != cashBefore) {
        logLine("Autocareer: Leistungsteile gekauft für %.0f, Bargeld %.0f", static_cast<double>(cashBefore - state.cash),
                static_cast<double>(state.cash));
        save();
    }
    // Zero means no event was found; the final event's status then decides which reason is logged.
    if (next != 0) return startEvent(next, options_.difficulty);
    return endAutomaticRun(state.statusOf(kFinalEvent) == kStatusWon ? "Karriere durchgespielt" : "nichts mehr fahrbar");
}

app::ModeRequest Career::endAutomaticRun(const char* reason) {
    logLine("Autocareer fertig (%s): %d Events gefahren, %d gewonnen (davon %d nur als Sieg gewertet), %d verloren, "
            "Bargeld %.0f, %d %% der Karriere%s",
            reason, driven, won, wonByTestSwitch, lost, static_cast<double>(state.cash), state.completionPercent(),
            state.statusOf(kFinalEvent) == kStatusWon ? ", Finale gewonnen" : "");
    return app::plainRequest("quit");
}

}  // namespace velk
