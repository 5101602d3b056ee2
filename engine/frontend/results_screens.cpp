/*
 * Turns a race's outcome into texts and leads the player through the screens that follow it. Each
 * screen loads its own package through show, and update moves on from results to statistics when
 * there are any, then to the standings in a tournament and to the post-race menu in a career.
 * Without a career event the chain ends with the decision to return to the menu. The career is
 * shared with the caller and changed here: the stage result is recorded before the first table is
 * built, and the menu's buttons retry, restart or advance the event. RaceStatistics works apart
 * from the screens, gathering speeds and shifts while the race runs.
 */
#include "engine/frontend/results_screens.h"

#include "common/log.h"
#include "engine/career/career.h"
#include "engine/data/language_table.h"
#include "engine/race/time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velk::frontend {
namespace {

// The gearbox's first forward gear (reverse and neutral come before it).
constexpr int kFirstForwardGear = 2;
constexpr const char* kNoTime = "--:--.--";
constexpr const char* kNoGap = "--";

// Copies byte by byte without decoding. Where char is signed, a byte such as 0x99 becomes 0xFF99,
// which the text rules of package_text.h take modulo 256 and so read as 153 again.
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string numberText(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

// Null when nobody holds place 1 or its holder dropped out; callers must check.
const ResultEntry* leaderOf(const RaceOutcome& outcome) {
    for (const ResultEntry& e : outcome.participants)
        if (e.finalPlace == 1 && !e.droppedOut) return &e;
    return nullptr;
}

std::string gapText(const RaceOutcome& outcome, const ResultEntry& e) {
    const ResultEntry* leader = leaderOf(outcome);
    // The negated comparison also turns away a NaN leader time. With a leader at 90.0 s, a
    // finisher at 92.5 s passes 2.5 to raceGapText; the winner and drivers who did not finish get
    // the dashes.
    if (!e.finished || e.finalPlace <= 1 || leader == nullptr || !(leader->time > 0)) return kNoGap;
    return raceGapText(e.time - leader->time);
}

// Every reason other than a blown engine reads as totaled.
std::uint32_t dropOutTextOf(int reason) { return reason == kDropOutBlownEngine ? kTextBlownEngine : kTextTotaled; }

}  // namespace

StatisticsRow statisticsRow(const RaceOutcome& outcome, std::size_t participant) {
    StatisticsRow row;
    // An index out of range gives the default row, not an error.
    if (participant >= outcome.participants.size()) return row;
    const ResultEntry& e = outcome.participants[participant];
    row.name = e.name;
    // Place 0 stands for "not finished"; showStatistics prints it as dashes.
    row.place = e.finished ? e.finalPlace : 0;
    row.dropOutText = e.droppedOut ? dropOutTextOf(e.dropOutReason) : 0;
    row.time = e.finished ? raceTimeText(e.time) : kNoTime;
    row.gap = gapText(outcome, e);
    if (outcome.hasStatistics()) {
        // Read with the participant's own index, so the statistics must stand in the same order as
        // the participants.
        const DriverStatistics& s = outcome.statistics[participant];
        // Metres per second to km/h: 50 gives 180. The clamp comes before the rounding so that the
        // result fits an int, and a speed that is not finite counts as 0.
        const double kmh = std::isfinite(s.topSpeed) ? std::clamp(static_cast<double>(s.topSpeed) * 3.6, 0.0, 1e6) : 0;
        row.topSpeedKmh = static_cast<int>(std::lround(kmh));
        row.perfectShifts = s.perfectShifts;
        row.shifts = s.shifts;
    }
    return row;
}

ResultTexts resultTexts(const RaceOutcome& outcome, std::size_t participant) {
    ResultTexts texts;
    if (participant >= outcome.participants.size()) return texts;
    const ResultEntry& e = outcome.participants[participant];
    texts.time = e.finished ? raceTimeText(e.time) : kNoTime;
    // Knocked out is tested first, so a driver with both flags reads as knocked out. A timeText
    // other than 0 takes the place of the time in the results table.
    if (e.knockedOut) {
        texts.timeText = kTextKnockedOut;
    } else if (e.droppedOut) {
        texts.timeText = dropOutTextOf(e.dropOutReason);
    }
    if (texts.timeText != 0) texts.timeFallback = resultsFallbackText(texts.timeText);
    // An entry with drift points shows them in the gap column, whether or not it finished.
    texts.gap = e.driftPoints ? "Best " + numberText(*e.driftPoints) : gapText(outcome, e);
    return texts;
}

// The position in the list decides which "Button_" object shows the entry, and the type is what
// pressButton acts on. The won flag only changes the text of the first button, and has no effect
// while a tournament has a further stage.
std::vector<PostRaceButton> postRaceButtons(bool tournament, bool furtherStage, bool won) {
    const std::uint32_t first = won ? kTextEventWon : kTextEventNotWon;
    if (tournament && furtherStage)
        return {{6, 0x5FCA71B2}, {1, 0x03B7F8AE}, {4, 0x1269C0D9}, {3, 0x4888E03E}, {5, 0x1C8DFAF9}};
    if (tournament) return {{0, first}, {1, 0x03B7F8AE}, {4, 0x1269C0D9}, {3, 0x4888E03E}};
    return {{0, first}, {1, 0x03B7F8AE}, {2, 0x80833FC2}};
}

// Used when the language table has no entry for the id. Any text id added to postRaceButtons needs
// a case here too, or its button would be blank in that situation.
std::u16string resultsFallbackText(std::uint32_t textId) {
    switch (textId) {
    case kTextKnockedOut: return u"Knocked Out";
    case kTextBlownEngine: return u"Blown Engine";
    case kTextTotaled: return u"Totaled!";
    case kTextEventWon: return u"COLLECT WINNINGS";
    case kTextEventNotWon: return u"CONTINUE";
    case 0x5FCA71B2: return u"QUIT TOURNAMENT";
    case 0x03B7F8AE: return u"RESULTS";
    case 0x1269C0D9: return u"RESTART EVENT";
    case 0x4888E03E: return u"RETRY STAGE";
    case 0x1C8DFAF9: return u"NEXT STAGE";
    case 0x80833FC2: return u"RETRY EVENT";
    default: return u"";
    }
}

void RaceStatistics::observe(std::size_t participant, float speed, int targetGear, float shiftQuality) {
    if (participant >= stats_.size()) return;
    DriverStatistics& s = stats_[participant];
    // The absolute value lets reversing count as well; a NaN or infinite speed is skipped so that
    // it cannot spoil the maximum.
    if (std::isfinite(speed)) s.topSpeed = std::max(s.topSpeed, std::fabs(speed));
    int& last = gears_[participant];
    // Only an up-shift out of a forward gear counts: 2 to 3 is one shift, 1 to 2 is pulling away
    // and 4 to 3 is a down-shift. A jump from 2 to 4 between two calls is still one shift.
    if (last >= kFirstForwardGear && targetGear > last) {
        ++s.shifts;
        // The drag gearbox judges an up-shift the moment it starts: 1 is perfect.
        if (shiftQuality >= 1.0f) ++s.perfectShifts;
    }
    // Stored after every call, so a target gear that is held for many frames is counted once.
    last = targetGear;
}

ResultsScreens::ResultsScreens(RaceOutcome outcome, Career* career, ScreenResources resources, float automaticSeconds)
    : outcome_(std::move(outcome)),
      career_(career && career->currentEvent ? career : nullptr),
      resources_(std::move(resources)),
      automatic_(automaticSeconds) {
    showResults();
}

ResultsScreens::~ResultsScreens() = default;

bool ResultsScreens::tournament() const {
    return career_ && career_->currentEvent->event.category == kEventCategoryTournament;
}

// Each screen calls this before filling its texts, because it replaces the player and object
// indexes from the previous one no longer apply. The player may be null afterwards; the screens
// then keep working without a display.
void ResultsScreens::show(ResultsScreen screen, const char* package) {
    screen_ = screen;
    // Every screen waits its own automatic time: a timer left running from the
    // screen before would make the next one act on its first frame.
    timer_ = 0;
    player_ = screenPlayer(resources_, package);
}

void ResultsScreens::setText(const char* object, const std::string& text) {
    if (player_) player_->setText(player_->objectNamed(object), widen(text));
}

void ResultsScreens::setLanguageText(std::int32_t object, std::uint32_t id, const std::u16string& fallback) {
    if (!player_) return;
    if (resources_.language && resources_.language->find(id))
        player_->setStringHash(object, id);
    else
        player_->setText(object, fallback);
}

// Rows of (place, name, time, gap) texts; rows the package has beyond them are hidden.
void ResultsScreens::fillRows(const std::vector<std::vector<std::string>>& rows) {
    if (!player_) return;
    static constexpr const char* kColumns[] = {"Place_", "Name_", "Time_", "Gap_"};
    for (int k = 1; k <= kResultRows; ++k) {
        const auto row = static_cast<std::size_t>(k - 1);
        for (std::size_t c = 0; c < std::size(kColumns); ++c) {
            const std::int32_t object = player_->objectNamed(kColumns[c] + std::to_string(k));
            // Runs over all kResultRows rows, so surplus ones are hidden and used ones shown. Data
            // rows beyond kResultRows are not displayed.
            player_->setVisible(object, row < rows.size());
            if (row < rows.size() && c < rows[row].size()) player_->setText(object, widen(rows[row][c]));
        }
    }
}

void ResultsScreens::showResults() {
    show(ResultsScreen::results, kResultsPackage);
    logLine("Rennen: Ergebnis");
    // A tournament's table below already counts this stage.
    if (career_) career_->recordStageResult(outcome_.stageResults);
    std::vector<std::vector<std::string>> rows;
    if (tournament()) {
        // A tournament's stage: its places with the points they bring.
        const CareerEventRun& run = *career_->currentEvent;
        // The stage counts from 0: stage 0 of 3 results reads "STAGE 1 OF 3".
        setText("Title", "STAGE " + numberText(run.stage + 1) + " OF " + numberText(static_cast<long long>(run.results.size())));
        for (const StageResult& r : run.results[static_cast<std::size_t>(run.stage)]) {
            const Participant* p = career_->participant(r.key);
            // The fourth column, the gap in a plain race, carries the stage points here. A key
            // without a participant shows as "?".
            rows.push_back({numberText(r.place), p ? p->name : "?", r.finished ? raceTimeText(r.time) : kNoTime,
                            numberText(career_->stagePoints(r.key, run.stage))});
        }
        fillRows(rows);
        return;
    }
    setText("Title", "RESULTS");
    for (std::size_t k = 0; k < outcome_.order.size(); ++k) {
        const auto index = static_cast<std::size_t>(outcome_.order[k]);
        if (index >= outcome_.participants.size()) continue;
        const ResultTexts texts = resultTexts(outcome_, index);
        rows.push_back({numberText(static_cast<long long>(rows.size() + 1)), outcome_.participants[index].name,
                        texts.time, texts.gap});
    }
    fillRows(rows);
    // Knocked out and dropped out drivers show why instead of a time.
    for (std::size_t k = 0; player_ && k < rows.size() && k < static_cast<std::size_t>(kResultRows); ++k) {
        const ResultTexts texts = resultTexts(outcome_, static_cast<std::size_t>(outcome_.order[k]));
        if (texts.timeText != 0)
            setLanguageText(player_->objectNamed("Time_" + std::to_string(k + 1)), texts.timeText, texts.timeFallback);
    }
}

// Paging to another driver also comes through here, so the package is loaded afresh and the
// automatic time starts over.
void ResultsScreens::showStatistics(std::size_t participant) {
    show(ResultsScreen::statistics, kStatisticsPackage);
    shownParticipant_ = participant;
    const StatisticsRow row = statisticsRow(outcome_, participant);
    logLine("Rennen: Statistik %s %s, Höchsttempo %d km/h, %d von %d Schaltungen perfekt", row.name.c_str(),
            row.time.c_str(), row.topSpeedKmh, row.perfectShifts, row.shifts);
    setText("StatName", row.name);
    setText("StatPlace", row.place > 0 ? numberText(row.place) : "--");
    setText("StatTime", row.time);
    setText("StatGap", row.gap);
    setText("StatTopSpeed", numberText(row.topSpeedKmh) + " KM/H");
    setText("StatShifts", numberText(row.perfectShifts) + " / " + numberText(row.shifts));
    if (player_) {
        const std::int32_t dropOut = player_->objectNamed("StatDropOut");
        player_->setVisible(dropOut, row.dropOutText != 0);
        if (row.dropOutText != 0) setLanguageText(dropOut, row.dropOutText, resultsFallbackText(row.dropOutText));
    }
}

// Reads career_ without a check; update calls it only for a tournament.
void ResultsScreens::showStandings() {
    show(ResultsScreen::standings, kResultsPackage);
    const CareerEventRun& run = *career_->currentEvent;
    logLine("Karriere: Gesamtwertung nach Etappe %d von %d", run.stage + 1, static_cast<int>(run.results.size()));
    setText("Title", "STANDINGS");
    std::vector<std::vector<std::string>> rows;
    for (const Standing& s : career_->standings()) {
        const Participant* p = career_->participant(s.key);
        // The place is the position in the order that standings returns. The empty third cell
        // blanks the time column, where a shorter row would leave the package's own text.
        rows.push_back({numberText(static_cast<long long>(rows.size() + 1)), p ? p->name : "?", "", numberText(s.points)});
    }
    fillRows(rows);
}

// Needs career_ as well; update sends a race without one back to the menu before this point.
void ResultsScreens::showMenu() {
    show(ResultsScreen::menu, kPostRaceMenuPackage);
    const bool furtherStage = career_->hasFurtherStage();
    buttons_ = postRaceButtons(tournament(), furtherStage, career_->eventWon());
    logLine("Karriere: Menü nach dem Rennen (%u Knöpfe)", static_cast<unsigned>(buttons_.size()));
    for (int k = 1; player_ && k <= kPostRaceButtons; ++k) {
        const std::int32_t object = player_->objectNamed("Button_" + std::to_string(k));
        const auto index = static_cast<std::size_t>(k - 1);
        player_->setVisible(object, index < buttons_.size());
        if (index < buttons_.size())
            setLanguageText(object, buttons_[index].text, resultsFallbackText(buttons_[index].text));
    }
    // Nobody is there to choose in an automatic run: the tournament goes on.
    std::size_t focus = 0;
    // The first button of this list has type 6 and would leave the tournament, so the focus goes
    // to type 5, at index 4, before the automatic time presses it.
    if (automatic_ > 0 && tournament() && furtherStage)
        for (std::size_t k = 0; k < buttons_.size(); ++k)
            if (buttons_[k].type == 5) focus = k;
    focusButton(focus);
}

void ResultsScreens::focusButton(std::size_t index) {
    focus_ = index;
    if (player_) player_->setFocus(player_->objectNamed("Button_" + std::to_string(index + 1)));
}

ResultsDecision ResultsScreens::pressButton() {
    // Restarting the timer keeps an automatic press that returns none from repeating every frame;
    // it waits the full time again.
    timer_ = 0;
    if (focus_ >= buttons_.size()) return ResultsDecision::none;
    switch (buttons_[focus_].type) {
    case 0:
    case 6: return ResultsDecision::careerContinuation;
    case 2:
    case 3: career_->retryStage(); return ResultsDecision::careerStage;
    case 4: career_->restartEvent(); return ResultsDecision::careerStage;
    // When the career has no next stage to enter, the menu simply stays open.
    case 5: return career_->nextStage() ? ResultsDecision::careerStage : ResultsDecision::none;
    default: return ResultsDecision::none;
    }
}

ResultsDecision ResultsScreens::update(const ScreenActions& actions, float dt) {
    // A NaN added once would stay in the timer and stop the automatic step for good, so only
    // finite, positive times count.
    if (std::isfinite(dt) && dt > 0) timer_ += dt;
    if (player_) player_->update(dt * 1000.0f);
    // An automatic time of 0 or less turns the automatic step off.
    const bool automatic = automatic_ > 0 && timer_ > automatic_;

    if (screen_ == ResultsScreen::menu) {
        const std::size_t count = buttons_.size();
        // Adding the count first avoids going below 0 in unsigned arithmetic: from the first of 5
        // buttons, (0 + 5 - 1) % 5 gives 4.
        if (count > 0 && actions.up) focusButton((focus_ + count - 1) % count);
        if (count > 0 && actions.down) focusButton((focus_ + 1) % count);
        // Comes after the moves, so accept presses the button reached in the same frame.
        if (actions.accept || automatic) return pressButton();
        return ResultsDecision::none;
    }

    const std::size_t participants = outcome_.participants.size();
    if (screen_ == ResultsScreen::statistics && participants > 0) {
        if (actions.left) showStatistics((shownParticipant_ + participants - 1) % participants);
        if (actions.right) showStatistics((shownParticipant_ + 1) % participants);
    }
    // Back moves forward just as accept does; there is no way back to an earlier screen.
    if (!(actions.accept || actions.back || automatic)) return ResultsDecision::none;
    // The order of these tests sets the path. A tournament with statistics goes results,
    // statistics, standings, menu; a career event outside a tournament skips the standings, and a
    // race without a career ends after the statistics.
    if (screen_ == ResultsScreen::results && outcome_.hasStatistics() && participants > 0) {
        showStatistics(0);
    } else if (!career_) {
        return ResultsDecision::menu;
    } else if (tournament() && screen_ != ResultsScreen::standings) {
        showStandings();
    } else {
        showMenu();
    }
    return ResultsDecision::none;
}

}  // namespace velk::frontend
