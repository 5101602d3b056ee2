#pragma once
// A list of movies played one after another: opening each file, starting its
// sound, pacing and showing its pictures, skipping on a click, and logging
// what happened. The screen and the sound are interfaces, so the whole
// sequence runs natively; the movie mode puts it on the device and the mixer.
#include "engine/audio/pcm_sound.h"
#include "engine/movie/movie_file.h"
#include "engine/movie/movie_player.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velk {

class GameWindow;

// Where the pictures go.
class MovieScreen {
public:
    virtual ~MovieScreen() = default;
    // A surface for pictures of this size; throws when none can be made.
    virtual void open(int width, int height) = 0;
    // Shows a picture, which may be of another size than the surface.
    virtual void show(const MadFrame& frame) = 0;
    virtual void close() = 0;
};

// Where the sound track goes.
class MovieSound {
public:
    virtual ~MovieSound() = default;
    // Whether sound can be played at all (there is a mixer).
    virtual bool available() const = 0;
    virtual void play(audio::PcmSound sound) = 0;
    // Seconds of the track played so far, while its voice plays.
    virtual std::optional<double> position() const = 0;
    virtual void stop() = 0;
};

class MovieSequence {
public:
    // Opens the first movie that can be opened. `withSound` is false when the
    // run's speed is not exactly 1.
    MovieSequence(std::vector<std::string> playlist, GameWindow& window, MovieScreen& screen, MovieSound& sound,
                  bool withSound);
    ~MovieSequence();
    MovieSequence(const MovieSequence&) = delete;
    MovieSequence& operator=(const MovieSequence&) = delete;

    // One step; true once, in the step in which the list is used up.
    bool update(double dt);
    bool finished() const { return finished_; }

    // The open movie and its player, none between movies.
    const Movie* movie() const { return movie_.get(); }
    const MoviePlayer* player() const { return player_.get(); }
    const std::string& path() const { return path_; }

private:
    void openNext();
    void close();

    std::vector<std::string> playlist_;
    std::size_t next_ = 0;
    GameWindow& window_;
    MovieScreen& screen_;
    MovieSound& sound_;
    bool withSound_;
    bool finished_ = false;
    std::string path_;
    std::unique_ptr<Movie> movie_;
    std::unique_ptr<MoviePlayer> player_;
    bool screenOpen_ = false;
    bool soundStarted_ = false;
    double decodeTime_ = 0;
};

}  // namespace velk
