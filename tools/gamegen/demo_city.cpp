/*
 * Generates the demo city from one fixed set of options and writes its files, adding the demo's
 * routes and roads to the bundle.
 */
#include "tools/gamegen/demo_city.h"

#include "tools/gamegen/demo_database.h"
#include "tools/gamegen/demo_roads.h"

namespace velk::gamegen {

CityOptions demoCityOptions() {
    CityOptions options;
    options.layout = demoCityLayout();
    options.trackNumber = 1001;
    options.region = "NORD";
    return options;
}

void writeDemoCity(const std::filesystem::path& root) {
    const CityOptions options = demoCityOptions();
    // The same options must drive both the build and the writing.
    writeCityFiles(root, options, buildCity(options), [](ChunkWriter& bundle) {
        writeDemoTrack1001Routes(bundle);
        writeDemoRoads(bundle);
    });
}

}  // namespace velk::gamegen
