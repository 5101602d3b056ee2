/*
 * Runs a playlist through one open movie at a time. openNext closes the current movie and tries
 * files until one opens; update takes skip clicks, starts the sound on the first step, lets the
 * player decode what is due and shows the result. Skips, natural ends and errors all go through
 * openNext, and no open movie afterwards means the list is finished.
 */
#include "engine/movie/movie_sequence.h"

#include "common/log.h"
#include "common/platform.h"
#include "engine/data/file_access.h"
#include "engine/render/game_window.h"

#include <exception>

namespace velk {
namespace {

// Escape, Enter and both mouse buttons skip a movie.
constexpr int kSkipKeys[] = {27, 13, 1, 2};

}  // namespace

MovieSequence::MovieSequence(std::vector<std::string> playlist, GameWindow& window, MovieScreen& screen,
                             MovieSound& sound, bool withSound)
    : playlist_(std::move(playlist)), window_(window), screen_(screen), sound_(sound), withSound_(withSound) {
    openNext();
}

MovieSequence::~MovieSequence() { close(); }

void MovieSequence::close() {
    if (movie_ && player_) {
        const std::uint32_t decoded = player_->decoded();
        logLine("Film: %u von %u Bildern, %.1f s, Dekodieren und Wandeln im Mittel %.2f ms je Bild", decoded,
                movie_->frameCount(), player_->videoTime(), decoded ? decodeTime_ * 1000 / decoded : 0.0);
    }
    sound_.stop();
    if (screenOpen_) screen_.close();
    screenOpen_ = false;
    // The player refers to the movie, so it goes first.
    player_.reset();
    movie_.reset();
}

void MovieSequence::openNext() {
    close();
    while (next_ < playlist_.size()) {
        // The index moves on before the file is opened, so a file that fails is not tried again.
        path_ = playlist_[next_++];
        try {
            movie_ = std::make_unique<Movie>(indexMovie(readWholeFile(path_)));
            player_ = std::make_unique<MoviePlayer>(*movie_);
            screen_.open(movie_->width, movie_->height);
            screenOpen_ = true;
            soundStarted_ = false;
            decodeTime_ = 0;
            // Clicks made before this movie opened must not skip it.
            window_.resetClicks();
            logLine("Film: %s, %d x %d, %u Bilder, %.1f s", path_.c_str(), movie_->width, movie_->height,
                    movie_->frameCount(), movie_->duration());
            return;
        } catch (const std::exception& error) {
            logLine("Film %s: %s", path_.c_str(), error.what());
            // Opening may have failed halfway; this drops what exists before the next file is
            // tried.
            close();
        }
    }
}

bool MovieSequence::update(double dt) {
    if (finished_) return false;
    try {
        if (movie_) {
            bool skip = false;
            // takeClick stands before the || so that it runs for every key; a click left over
            // would skip the next movie.
            for (int key : kSkipKeys) skip = window_.takeClick(key) || skip;  // every click is taken
            if (skip) {
                logLine("Film: übersprungen");
                openNext();
            }
        }
        // After a skip this is already the next movie, which starts in the same step.
        if (movie_) {
            if (!soundStarted_) {
                if (!movie_->soundBlocks.empty() && sound_.available() && withSound_)
                    sound_.play(decodeMovieSound(*movie_));
                soundStarted_ = true;
                dt = 0;  // the first picture is shown at video time 0
            }
            const double start = platform::monotonicSeconds();
            // A late step may decode several pictures, but only the last is shown. At time 0 the
            // player finds one picture due.
            if (player_->advance(dt, sound_.position()) > 0) {
                screen_.show(*player_->current());
                decodeTime_ += platform::monotonicSeconds() - start;
            }
            if (player_->ended()) openNext();
            if (movie_) return false;
        }
    } catch (const std::exception& error) {
        logLine("Film: %s", error.what());
        // A movie that fails while playing is abandoned, and the list goes on with the next one.
        openNext();
        if (movie_) return false;
    }
    finished_ = true;
    return true;
}

}  // namespace velk
