#pragma once
// The screens after a race: the results, each driver's statistics, a
// tournament's overall standings and, after a career race, the post-race
// menu. Each screen is a player of one package; the machine's only output is
// the decision the race session turns into the next mode request.
#include "engine/career/career.h"
#include "engine/frontend/package_player.h"
#include "engine/frontend/screen_actions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velk::frontend {

inline constexpr const char* kResultsPackage = "PostRaceResults.fng";
inline constexpr const char* kStatisticsPackage = "PostRaceStats.fng";
inline constexpr const char* kPostRaceMenuPackage = "PostRaceMenu.fng";
// Rows of the results table the package offers ("Name_1" ... "Name_8").
inline constexpr int kResultRows = 8;
inline constexpr int kPostRaceButtons = 5;

// Language texts of the results.
inline constexpr std::uint32_t kTextKnockedOut = 0x5D82DBA2;
inline constexpr std::uint32_t kTextBlownEngine = 0xA4C878F6;
inline constexpr std::uint32_t kTextTotaled = 0xE1279C38;
inline constexpr std::uint32_t kTextEventWon = 0x3D82312B;
inline constexpr std::uint32_t kTextEventNotWon = 0x2E4350C6;
inline constexpr int kDropOutBlownEngine = 6;

enum class ResultsScreen : int { results = 0, statistics = 1, standings = 2, menu = 3 };
enum class ResultsDecision : int { none = -1, menu = 0, careerContinuation = 1, careerStage = 2 };

// What a driver did besides finishing, when the race kept it.
struct DriverStatistics {
    float topSpeed = 0;  // m/s
    int shifts = 0;
    int perfectShifts = 0;
};

// One participant's final state, as the race left it.
struct ResultEntry {
    std::string name;
    std::int32_t key = 0;  // the career's participant key (0 the player)
    int finalPlace = 0;    // 1-based place in the final order
    bool finished = false;  // crossed the finish and neither knocked out nor dropped out
    bool knockedOut = false;
    bool droppedOut = false;
    int dropOutReason = 0;
    double time = 0;  // seconds; finishers only
    std::optional<long long> driftPoints;
};

// The race's outcome: participants in participant order (0 the player), the
// final order as participant indices, and the statistics when kept.
struct RaceOutcome {
    std::vector<ResultEntry> participants;
    std::vector<int> order;
    std::vector<DriverStatistics> statistics;  // empty, or one per participant
    // A career stage's results, handed to the career when the results show.
    std::vector<StageResult> stageResults;
    bool hasStatistics() const { return !statistics.empty() && statistics.size() == participants.size(); }
};

// The statistics screen's row of one participant.
struct StatisticsRow {
    std::string name;
    int place = 0;                 // 0 unless finished
    std::uint32_t dropOutText = 0;  // language id, 0 unless dropped out
    std::string time;              // "%d:%05.2f" or "--:--.--"
    std::string gap;               // "+" and the time behind the leader, or "--"
    int topSpeedKmh = 0;
    int perfectShifts = 0;
    int shifts = 0;
};

// A button of the post-race menu: its type (what it does) and its text.
struct PostRaceButton {
    int type = 0;
    std::uint32_t text = 0;
    bool operator==(const PostRaceButton&) const = default;
};

StatisticsRow statisticsRow(const RaceOutcome& outcome, std::size_t participant);

// The results table's time and gap texts of one participant; knocked out
// and dropped out participants show why in the time column.
struct ResultTexts {
    std::string time;
    std::uint32_t timeText = 0;  // language id shown instead of `time`, or 0
    std::u16string timeFallback;
    std::string gap;
};
ResultTexts resultTexts(const RaceOutcome& outcome, std::size_t participant);

// The buttons for an event: a tournament with a further stage, any other
// tournament, or any other event. `won` chooses the first button's text.
std::vector<PostRaceButton> postRaceButtons(bool tournament, bool furtherStage, bool won);

// The English text of a button or result text when the language file lacks it.
std::u16string resultsFallbackText(std::uint32_t textId);

// Keeps each driver's top speed and up-shifts (perfect ones judged by the
// drag gearbox) from what the cars report frame by frame.
class RaceStatistics {
public:
    explicit RaceStatistics(std::size_t participants) : stats_(participants), gears_(participants, -1) {}
    void observe(std::size_t participant, float speed, int targetGear, float shiftQuality);
    const std::vector<DriverStatistics>& statistics() const { return stats_; }

private:
    std::vector<DriverStatistics> stats_;
    std::vector<int> gears_;
};

class ResultsScreens {
public:
    // Shows the results. `career` is the career whose event is under way for
    // a career race, else null: the outcome's stage results are recorded in
    // it first. With an
    // automatic time above 0 every screen acts by itself after that long.
    ResultsScreens(RaceOutcome outcome, Career* career, ScreenResources resources, float automaticSeconds = 0);
    ~ResultsScreens();
    ResultsScreens(const ResultsScreens&) = delete;
    ResultsScreens& operator=(const ResultsScreens&) = delete;

    ResultsDecision update(const ScreenActions& actions, float dt);

    ResultsScreen screen() const { return screen_; }
    std::size_t statisticsParticipant() const { return shownParticipant_; }
    const std::vector<PostRaceButton>& buttons() const { return buttons_; }
    std::size_t focusedButton() const { return focus_; }
    float timer() const { return timer_; }
    // The current screen's player; null when its package is missing.
    const PackagePlayer* player() const { return player_.get(); }

private:
    bool tournament() const;
    void show(ResultsScreen screen, const char* package);
    void showResults();
    void showStatistics(std::size_t participant);
    void showStandings();
    void showMenu();
    void fillRows(const std::vector<std::vector<std::string>>& rows);
    void setText(const char* object, const std::string& text);
    void setLanguageText(std::int32_t object, std::uint32_t id, const std::u16string& fallback);
    void focusButton(std::size_t index);
    ResultsDecision pressButton();

    RaceOutcome outcome_;
    Career* career_;
    ScreenResources resources_;
    float automatic_;
    std::unique_ptr<PackagePlayer> player_;
    ResultsScreen screen_ = ResultsScreen::results;
    std::size_t shownParticipant_ = 0;
    std::vector<PostRaceButton> buttons_;
    std::size_t focus_ = 0;
    float timer_ = 0;
};

}  // namespace velk::frontend
