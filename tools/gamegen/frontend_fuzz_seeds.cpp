// velk-frontend-fuzz-seeds <corpus folder>: bundles of menu packages for the
// package fuzzer, written into <corpus folder>/feng/.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_packages.h"
#include "tools/gamegen/package_writer.h"
#include "tools/gamegen/seed_tool.h"

#include <filesystem>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

// Two buttons under a group, one text, scripts with every track kind, an
// event and responses.
PackageSpec smallPackage() {
    PackageSpec p;
    p.name = "Seed.fng";
    p.resources = {{"SEED_TEX", 1}, {"SEED_FONT", 1}};
    ObjectSpec group;
    group.type = 5;
    group.name = "Group";
    group.id = 1;
    group.data = dataBlock(0xFFFFFFFF, 0, 0, 100, 50);
    ObjectSpec button;
    button.name = "Button";
    button.id = 2;
    // Matches the group's id above, which makes the group this button's parent.
    button.parent = 1;
    button.flags = 0x10000000;
    button.resource = 0;
    button.data = dataBlock(0x80FFFFFF, 0.2f, 0.1f, 0.5f, 0.2f, 1);
    ScriptSpec highlight;
    highlight.name = "HIGHLIGHT";
    highlight.length = 200;
    highlight.flags = 1;
    // The first two keys share time 0 and the last sits at 200, the length of the script.
    TrackSpec colour{6, 16, 1, 0, 0, {{0, {10, 20, 30, 255}}, {0, {0, 0, 0, 0}}, {200, {5, 5, 5, 0}}}, false};
    TrackSpec turn{5, 16, 1, 0, 10, {{0, {0, 0, 0, floatBits(1)}}, {100, {0, 0, floatBits(1), 0}}}, false};
    // Key values are integers, so floats go in as their bit patterns through floatBits.
    TrackSpec move{0, 8, 0, 0, std::nullopt, {{0, {floatBits(1), floatBits(2)}}, {50, {floatBits(3), 0}}}, true};
    highlight.tracks = {colour, turn, move};
    // The text object ties in with this event: its id is 3 and its own response is keyed by the
    // same 0x1234.
    highlight.events = {{0x1234, 3, 50}};
    button.scripts = {highlight};
    button.responses = {{0x0C407210, {{2, 77, 0}, {0, 0x249DB7B7, 0}}}};
    // Copied only after the button is complete, so it takes over the parent, flags, resource,
    // script and responses. Only the name, id and data change below; anything added to the button
    // after this line would be missing here.
    ObjectSpec other = button;
    other.name = "Other";
    other.id = 4;
    other.data = dataBlock(0xFFFFFFFF, 0.2f, 0.6f, 0.5f, 0.2f, 1);
    ObjectSpec text;
    text.type = 2;
    text.name = "Text";
    text.id = 3;
    text.resource = 1;
    text.text = u"A$$B^C D";
    text.justification = 5;
    text.maxWidth = 20;
    text.data = dataBlock(0xFFFFFFFF, 0, -100, 0, 0);
    text.responses = {{0x1234, {{2, 5, 0}}}};
    // The group stands before the two buttons that name it as parent.
    p.objects = {group, button, other, text};
    return p;
}

void writeSeeds(const fs::path& root) {
    const fs::path folder = root / "feng";
    // Each seed gets its own writer, since finish() delivers the bytes of one whole file.
    ChunkWriter demo;
    writeDemoPackages(demo);
    saveSeed(folder, "demo-frontend.bin", demo.finish());
    ChunkWriter small;
    writePackageChunk(small, smallPackage());
    saveSeed(folder, "small.bin", small.finish());
    ChunkWriter packed;
    // The compressed package goes inside an outer chunk, which has to be closed with end() before
    // finish().
    packed.begin(0x30203);
    writeCompressedPackageChunk(packed, smallPackage(), 7);
    packed.end();
    saveSeed(folder, "nested-compressed.bin", packed.finish());
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-frontend-fuzz-seeds", writeSeeds); }
