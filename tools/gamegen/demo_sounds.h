#pragma once
// The demo game's sounds: the front-end bank, the race's engine, gear-shift,
// skid, wind, impact, scrape and nitrous banks, and the music stream bank.
// Short and at low rates, so the demo folder stays small.
#include <filesystem>
#include <string>
#include <vector>

namespace velk::gamegen {

// Songs in the music bank (streams 0..26; the game plays song n from stream n + 1).
inline constexpr int kDemoSongStreams = 27;

// Every sample bank the demo writes, as game paths below the game folder.
std::vector<std::string> demoSampleBankPaths();
// Banks of the race board's table that the demo leaves out on purpose, so a
// race on them shows how missing sounds are logged and skipped: the gear
// shifts of engine family 2 at stage 2 (the first car at -tune 2), the
// engine of family 1 at stage 3 and the drift skids on standard tyres.
std::vector<std::string> demoMissingSampleBanks();
inline constexpr const char* kDemoMusicBank = "SNDSTREAMS\\STRM_Music_UG0_MB.ast";

void writeDemoSounds(const std::filesystem::path& root);

}  // namespace velk::gamegen
