/*
 * Keeps at most one music voice on the mixer and draws its songs from a playlist owned elsewhere.
 * Starting a song stops the old voice, opens a new source and hands it to the mixer; the per-frame
 * call polls that voice and moves on once it has finished. When opening fails there is no voice
 * left to poll, so the music stays silent until a song is asked for again.
 */
#include "engine/audio/music_player.h"

#include "common/log.h"

#include <exception>

namespace velk::audio {

// With the cursor at 5, a request for a menu song skips 5..18, returns 19 and leaves the cursor at
// 20.
int Playlist::next(int list) {
    for (int tries = 0; tries < kPlaylistSongs; ++tries) {
        const int song = cursor_;
        cursor_ = (cursor_ + 1) % kPlaylistSongs;
        if (belongsTo(song, list)) return song;
    }
    return -1;
}

int Playlist::songsIn(int list) { return list == kRaceMusic ? kFirstMenuSong : kPlaylistSongs - kFirstMenuSong; }

MusicPlayer::MusicPlayer(Mixer& mixer, Playlist& playlist, SongOpener openSong)
    : mixer_(mixer), playlist_(playlist), openSong_(std::move(openSong)) {}

MusicPlayer::~MusicPlayer() { stop(); }

void MusicPlayer::play(int list, float volume) {
    volume_ = volume;
    silentEnds_ = 0;
    if (voice_ && !voice_->finished() && list == list_) {
        voice_->setVolume(volume);
        return;
    }
    list_ = list;
    playSong(playlist_.next(list));
}

void MusicPlayer::stop() {
    if (voice_) voice_->stop();
    voice_.reset();
    song_ = -1;
}

// Stopping first sets the song to -1, which is what `currentSong` then reports if nothing can be
// started.
void MusicPlayer::playSong(int song) {
    stop();
    if (song < 0 || song >= kPlaylistSongs) return;
    try {
        std::unique_ptr<PcmSource> source = openSong_ ? openSong_(song) : nullptr;
        if (!source) return;
        voice_ = mixer_.addVoice(std::move(source), volume_, kGroupMusic);
        song_ = song;
        logLine("Ton: Lied %d (Strom %d), %s", song, song + 1, list_ == kRaceMusic ? "Rennen" : "Menü");
    } catch (const std::exception& error) {
        logLine("Ton: Lied %d: %s", song, error.what());
    }
}

void MusicPlayer::perFrame() {
    if (!voice_ || !voice_->finished()) return;
    // An empty stream ends in the block it starts in; walking on through
    // songs that all do so would start (and log) one every frame.
    silentEnds_ = voice_->framesTaken() == 0 ? silentEnds_ + 1 : 0;
    if (silentEnds_ >= Playlist::songsIn(list_)) {
        stop();
        return;
    }
    playSong(playlist_.next(list_));
}

}  // namespace velk::audio
