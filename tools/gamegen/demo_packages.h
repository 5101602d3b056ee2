#pragma once
// The demo game's menu packages in FrontEnd\FrontB.lzc: the main menu with
// its buttons, the quick-race screens and the dialogs.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/package_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velk::gamegen {

// Name hashes the front end acts on (its buttons are named by them).
inline constexpr std::uint32_t kQuickRaceButtonHash = 0xDE511657;
inline constexpr std::uint32_t kCareerButtonHash = 0xD7BA6011;

// MU_Main_PC.fng: a backdrop, the title, a turning emblem, and a panel of
// five buttons whose labels fall back to their own text where the language
// file has none.
PackageSpec demoMainMenu();

// Pieces in the demo packages' look for the other screens' packages.
PackageSpec demoScreen(const std::string& name, const std::u16string& title, std::vector<ObjectSpec> objects);
ObjectSpec demoTextButton(const std::string& name, std::uint32_t id, const std::u16string& text, float x, float y);
ObjectSpec demoText(const std::string& name, std::uint32_t id, const std::u16string& text, float x, float y,
                    bool large);
ObjectSpec demoImage(const std::string& name, std::uint32_t id, std::uint32_t argb, float x, float y, float width,
                     float height, float z);
PackageSpec demoPackageNamed(const std::string& name);

// Every package, in file order.
std::vector<PackageSpec> demoPackages();

// The packages into FrontB.lzc: the main menu plainly, the others in a list
// of chunks, one of them compressed.
void writeDemoPackages(ChunkWriter& w);

}  // namespace velk::gamegen
