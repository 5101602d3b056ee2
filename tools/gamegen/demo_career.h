#pragma once
// The demo game's career: a short career that an automatic run can finish
// in minutes, with events of every category and kind, every prerequisite
// rule, unlocks of every kind, and prices that make the player buy upgrades
// (and drive safety races for the money) before each tournament.
#include "tools/gamegen/career_events_writer.h"
#include "tools/gamegen/language_table_writer.h"
#include "tools/gamegen/opponent_presets_writer.h"
#include "tools/gamegen/upgrade_prices_writer.h"

#include <vector>

namespace velk::gamegen {

std::vector<EventEntry> demoCareerEvents();
std::vector<UpgradePriceEntry> demoCareerPrices();
std::vector<PresetEntry> demoCareerPresets();

// The preset name that no preset carries: its opponent drives the player's car.
inline constexpr std::string_view kDemoUnknownPreset = "GHOST";

// EVENT_<n>_TITLE and EVENT_<n>_DESCRIPTION of every event.
void addDemoCareerTexts(LanguageFileContent& content);

}  // namespace velk::gamegen
