#pragma once
// The demo game's menu packages in FrontEnd\FrontB.lzc: the main menu with
// its buttons, the quick-race screens and the dialogs.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/package_writer.h"

#include <cstdint>
#include <vector>

namespace velk::gamegen {

// Name hashes the front end acts on (its buttons are named by them).
inline constexpr std::uint32_t kQuickRaceButtonHash = 0xDE511657;
inline constexpr std::uint32_t kCareerButtonHash = 0xD7BA6011;

// MU_Main_PC.fng: a backdrop, the title, a turning emblem, and a panel of
// five buttons whose labels fall back to their own text where the language
// file has none.
PackageSpec demoMainMenu();

// Every package, in file order.
std::vector<PackageSpec> demoPackages();

// The packages into FrontB.lzc: the main menu plainly, the others in a list
// of chunks, one of them compressed.
void writeDemoPackages(ChunkWriter& w);

}  // namespace velk::gamegen
