#pragma once
// The demo game's names and global database: the track list and the computer
// drivers' tuning of the global bundle, the career of the front-end archive,
// the English texts and the route networks of the race tracks.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_tracks.h"
#include "tools/gamegen/language_table_writer.h"

#include <filesystem>

namespace velk::gamegen {

// The chunks of each file, for writers that assemble the same file with
// further tables of their own.
void writeDemoGlobalTables(ChunkWriter& w);       // Global\GLOBALB.BUN
void writeDemoFrontEndTables(ChunkWriter& w);     // FrontEnd\FrontB.lzc (before compression)
LanguageFileContent demoEnglishTexts();           // Languages\English.bin

// Writes the five files, each holding only these tables.
void writeDemoDatabase(const std::filesystem::path& root);

}  // namespace velk::gamegen
