#pragma once
// The game's songs, one stream each, played one after another. The playlist
// keeps race songs apart from menu songs and has one cursor for both, so the
// menu and the races take turns walking the same list.
#include "engine/audio/mixer.h"

#include <functional>
#include <memory>

namespace velk::audio {

inline constexpr int kPlaylistSongs = 26;
inline constexpr int kFirstMenuSong = 19;  // songs 0..18 are race songs
enum MusicList : int { kMenuMusic = 0, kRaceMusic = 1 };

class Playlist {
public:
    // The next song of `list` from the cursor on, the cursor left behind it;
    // -1 when the list has none.
    int next(int list);
    int cursor() const { return cursor_; }
    static bool belongsTo(int song, int list) { return (song < kFirstMenuSong) == (list == kRaceMusic); }
    static int songsIn(int list);

private:
    int cursor_ = 0;
};

// Song number → a new source of its stream, or none. May throw.
using SongOpener = std::function<std::unique_ptr<PcmSource>(int song)>;

class MusicPlayer {
public:
    // The mixer and the playlist must outlive the player.
    MusicPlayer(Mixer& mixer, Playlist& playlist, SongOpener openSong);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // A song of `list` still playing only takes the volume; otherwise the
    // next song of `list` starts.
    void play(int list, float volume);
    // Songs outside 0..25 stop the music. Logs "Ton: Lied %d (Strom %d), %s",
    // or "Ton: Lied %d: %s" when the song cannot be opened or started.
    void playSong(int song);
    void stop();
    // Once a frame: a finished song is followed by the next of its list.
    void perFrame();

    int currentSong() const { return song_; }
    int currentList() const { return list_; }
    float volume() const { return volume_; }
    const std::shared_ptr<Voice>& voice() const { return voice_; }

private:
    Mixer& mixer_;
    Playlist& playlist_;
    SongOpener openSong_;
    std::shared_ptr<Voice> voice_;
    int list_ = kMenuMusic;
    float volume_ = 1.0f;
    int song_ = -1;
    // Songs in a row that ended without a single frame; once every song of
    // the list has, the music rests until the next play.
    int silentEnds_ = 0;
};

}  // namespace velk::audio
