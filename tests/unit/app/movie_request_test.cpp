/*
 * Pins how film names turn into files to play. One test fixes the order in which variants of a
 * name are tried; the others run buildMovieRequest on a temporary game folder and check the mode,
 * the film paths and the request that follows. The files hold one character, as only their
 * presence matters here.
 */
#include "engine/movie/movie_request.h"

#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace velk::app {
namespace {

// In prefixed variants only the first underscore of the name survives: a_b_c_d becomes GRa_bcd,
// while the plain name comes first and unchanged.
TEST(MovieCandidates, LocalisedVariantsInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {"logo_eng", {"logo_eng", "logo_ger", "logo_fre", "logo_ita", "logo_spa", "logo_dut", "logo_swe"}},
        {"drift", {"drift", "GR_drift", "FR_drift", "IT_drift", "SP_drift"}},
        {"e3_title", {"e3_title", "GRe3_title", "FRe3_title", "ITe3_title", "SPe3_title"}},
        {"a_b_c_d", {"a_b_c_d", "GRa_bcd", "FRa_bcd", "ITa_bcd", "SPa_bcd"}},
        {"intro", {"intro", "GRintro", "FRintro", "ITintro", "SPintro"}},
    };
    for (const Case& c : cases) EXPECT_EQ(movieCandidates(c.name), c.candidates) << c.name;
}

TEST(BuildMovieRequest, FirstExistingCandidateOfEachNameIsPlayed) {
    test::TempFolder game;
    // story_1 and GRstory_1 have no file, so FRstory_1 is the first hit and ITstory_1 must not be
    // added as well.
    game.write("Movies/FRstory_1.mad", "x");
    game.write("Movies/ITstory_1.mad", "x");
    game.write("Movies/drift.mad", "x");
    test::LogCapture log;
    ModeRequest next = plainRequest("menu");
    next.openCareer = true;
    // The empty name yields neither a film nor a log line.
    ModeRequest request = buildMovieRequest(game.path(), {"story_1", "", "gone", "drift"}, next);
    EXPECT_EQ(request.mode, "movie");
    EXPECT_EQ(request.movies, (std::vector<std::string>{game.path() + "\\Movies\\FRstory_1.mad",
                                                        game.path() + "\\Movies\\drift.mad"}));
    ASSERT_TRUE(request.next);
    EXPECT_TRUE(request.next->openCareer);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Film gone: keine Datei in " + game.path() + "\\Movies"}));
}

TEST(BuildMovieRequest, NothingFoundHandsBackTheNextRequest) {
    test::TempFolder game;
    ModeRequest next = plainRequest("race");
    next.track = "1004";
    ModeRequest request = buildMovieRequest(game.path(), {"logo_eng"}, next);
    EXPECT_EQ(request.mode, "race");
    EXPECT_EQ(request.track, "1004");
    EXPECT_TRUE(request.movies.empty());
}

}  // namespace
}  // namespace velk::app
