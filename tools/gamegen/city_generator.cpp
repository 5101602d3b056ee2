/*
 * Generates a demo city from the options and turns it into track files. CityBuilder::build first
 * registers the sections and the shared models, then lets each add method put meshes, placements,
 * lamps and collision polygons into maps and lists, mostly keyed by section number. writeStreams
 * packs these into a shared and a track stream and notes where each block lies; build then adds
 * areas, visibility lists, road textures and statistics. writeCityFiles stores the streams and the
 * bundle that describes them. The layout and the seed settle the buildings, whose random draws
 * depend on the order of the calls.
 */
#include "tools/gamegen/city_generator.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/demo_textures.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/jdlz_encoder.h"
#include "tools/gamegen/mesh_builder.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/stream_block_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <set>

namespace velk::gamegen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Set on the ground placements, whose vertices are already in world coordinates.
constexpr std::uint16_t kIdentity = 0x0200;
constexpr std::uint16_t kReflected = 0x40;

// Texture names of the city.
constexpr const char* kRoad = "CITY_ROAD";
constexpr const char* kSidewalk = "CITY_SIDEWALK";
constexpr const char* kGrass = "CITY_GRASS";
constexpr const char* kKerb = "CITY_KERB";
constexpr const char* kBrick = "CITY_BRICK";
constexpr const char* kGlass = "CITY_GLASS";
constexpr const char* kRoof = "CITY_ROOF";
constexpr const char* kFar = "CITY_FAR";
constexpr const char* kMetal = "CITY_METAL";
constexpr const char* kLampGlow = "CITY_LAMP";
constexpr const char* kSky = "CITY_SKY";
constexpr const char* kTicker = "CITY_TICKER";
constexpr const char* kArrows = "CITY_ARROWS";
// The three frames of one animation. The billboard mesh names the first, and writeStreams lists
// them together as CITY_NEON.
constexpr const char* kNeon[3] = {"CITY_NEON_0", "CITY_NEON_1", "CITY_NEON_2"};

// Vertex colours of an evening: the world's programs double them, so these
// darken the textures a little and leave room for the lamps and flares.
constexpr std::uint32_t kDusk = 0xFF58585F;
constexpr std::uint32_t kDuskGround = 0xFF545454;
constexpr std::uint32_t kDuskSky = 0xFF40465C;

std::uint32_t h(const std::string& name) { return nameHash(name); }

// A small deterministic generator, so every run writes the same city.
class Random {
public:
    // Seed 0 gives state 1. The steps below would turn a state of 0 into 0 again, for good.
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        // These shifts are a xorshift generator. Changing one, or their order, gives another city
        // for the same seed.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0..n-1; n must be above zero, since it is the divisor.
    int pick(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state_;
};

struct Cell {
    int column = 0;
    int row = 0;
};

// Section numbers: row and column in the decimal digits when they fit, so a
// camera outside every area still draws the main sections (their number
// modulo 100 is below 10); otherwise numbered upwards from 2700.
struct SectionNumbers {
    int columns = 1;
    int rows = 1;
    // With 9 columns the last digit stays within 1..9 and the details end at 59 within each
    // hundred. With 25 rows the highest number is 2559, below the sky's 2600 and the optional
    // sections after it.
    bool decimal() const { return columns <= 9 && rows <= 25; }
    std::int16_t main(int column, int row) const {
        // Column 2, row 3 gives 403, and its detail section 453.
        if (decimal()) return static_cast<std::int16_t>(100 * (row + 1) + column + 1);
        // Each cell takes two numbers, the even one for the main section and the next for the
        // details: with 10 columns, column 3 of row 1 is cell 13, so 2726 and 2727. An int16_t has
        // room for about 15,000 cells this way.
        return static_cast<std::int16_t>(2700 + 2 * (row * columns + column));
    }
    std::int16_t detail(int column, int row) const {
        return static_cast<std::int16_t>(main(column, row) + (decimal() ? 50 : 1));
    }
};

struct Section {
    ScenerySectionSpec scenery;
    std::vector<ModelSpec> models;  // written into the section's own block
    // Slot index by model name, so repeated placements of a model in a section share one slot.
    std::map<std::string, std::uint16_t> slotOf;
};

// A mesh with its box and radius in its own coordinates, before any turn. place() reads the box
// for each placement and the radius for the slot.
struct SharedModel {
    ModelSpec model;
    std::array<float, 3> min{}, max{};
    float radius = 0;
};

// Finds a slot by its key or appends it. For a known key the given slot is not compared or stored,
// so the first caller's thresholds and detail models hold for the whole section. Slots are never
// removed, which keeps the returned indices valid.
std::uint16_t slotFor(Section& section, const std::string& key, const SlotSpec& slot) {
    auto it = section.slotOf.find(key);
    if (it != section.slotOf.end()) return it->second;
    const auto index = static_cast<std::uint16_t>(section.scenery.slots.size());
    section.scenery.slots.push_back(slot);
    section.slotOf.emplace(key, index);
    return index;
}

class CityBuilder {
public:
    explicit CityBuilder(const CityOptions& options)
        : o_(options), l_(options.layout), random_(options.seed),
          numbers_{l_.cellColumns(), l_.cellRows()} {}

    CityFiles build();

private:
    // Rounds down and then clamps, so a point outside the map counts to the nearest edge cell.
    // With a map edge at -400 and cells of 200, x = -150 gives 1.25 and so column 1.
    Cell cellOf(float x, float y) const {
        const int c = std::clamp(static_cast<int>(std::floor((x - l_.mapMinX()) / l_.cellSize)), 0, numbers_.columns - 1);
        const int r = std::clamp(static_cast<int>(std::floor((y - l_.mapMinY()) / l_.cellSize)), 0, numbers_.rows - 1);
        return {c, r};
    }
    // The lookup would create a missing section with a default number, so build() registers the
    // sections of each cell before anything is placed.
    Section& mainOf(float x, float y) {
        const Cell c = cellOf(x, y);
        return sections_[numbers_.main(c.column, c.row)];
    }
    Section& detailOf(float x, float y) {
        const Cell c = cellOf(x, y);
        return sections_[numbers_.detail(c.column, c.row)];
    }
    // Roads and ground tiles of a cell go into the same mesh, which is kept under the main
    // section's number.
    MeshBuilder& groundOf(float x, float y) {
        const Cell c = cellOf(x, y);
        return ground_[numbers_.main(c.column, c.row)];
    }

    void makeSharedModels();
    void addGround();
    void addRoads();
    void addBuildings();
    void addBuilding(float x, float y, float yaw, float width, float depth);
    void addLampsAndSigns();
    void addOptionalSections();
    void addSky();
    void addBoundaryWalls();
    void place(Section& section, const std::string& model, const std::array<float, 3>& position, float yaw,
               std::uint16_t flags, const std::array<std::int16_t, 6>& thresholds, std::uint32_t lod1 = 0,
               std::uint32_t lod4 = 0);
    void collisionQuad(const std::vector<Corner>& corners, std::uint8_t flags, std::uint8_t surface = 0);
    void wall(float x0, float y0, float x1, float y1, float height);
    void writeStreams(CityFiles& files);
    // Whether the loader of this track reads a section (optional ones only when listed).
    bool wanted(int number) const {
        // The optional numbers are 2601 to 2699. The sky at 2600 and the upward numbering from
        // 2700 lie outside that range and count as read.
        if (number <= 2600 || number >= 2700) return true;
        for (const OptionalEntry& e : o_.optionalSections)
            if (static_cast<int>(e.track) == o_.trackNumber &&
                std::find(e.sections.begin(), e.sections.end(), number) != e.sections.end())
                return true;
        return false;
    }

    // Options and layout are held by reference, so the caller's options must outlive the builder.
    const CityOptions& o_;
    const CityLayout& l_;
    Random random_;
    // Has to stay below l_: members are initialised in the order of declaration, and this one is
    // made from the layout.
    SectionNumbers numbers_;
    std::map<std::string, SharedModel> shared_;
    // An ordered map, so the track stream gets its blocks by rising section number.
    std::map<std::int16_t, Section> sections_;
    std::map<std::int16_t, MeshBuilder> ground_;
    std::vector<CollisionPolygonRecord> collision_;
    std::vector<FlareEntry> flares_;
};

// Tests the collision option here, so that a caller may skip the test; with it off the list stays
// empty.
void CityBuilder::collisionQuad(const std::vector<Corner>& corners, std::uint8_t flags, std::uint8_t surface) {
    if (o_.collision) collision_.push_back(makeCollisionPolygon(corners, flags, surface));
}

void CityBuilder::wall(float x0, float y0, float x1, float y1, float height) {
    // Cut into pieces of at most 16 units so that no polygon spans many cells.
    const float len = std::hypot(x1 - x0, y1 - y0);
    // A wall of 40 units gives 2.5, so three pieces of 13.3. The lower bound of one covers a wall
    // without length, which would otherwise give none.
    const int pieces = std::max(1, static_cast<int>(std::ceil(len / 16.0f)));
    for (int i = 0; i < pieces; ++i) {
        // Both ends come from the index and not from a running sum, so the end of one piece is
        // exactly the start of the next.
        const float a = static_cast<float>(i) / pieces, b = static_cast<float>(i + 1) / pieces;
        const float ax = x0 + (x1 - x0) * a, ay = y0 + (y1 - y0) * a, bx = x0 + (x1 - x0) * b, by = y0 + (y1 - y0) * b;
        // The corners run counter-clockwise as seen from the right of the way from the first point
        // to the second. Callers choose the direction accordingly: a building's outline walked
        // counter-clockwise has its walls facing outwards.
        collisionQuad({{ax, ay, 0}, {bx, by, 0}, {bx, by, height}, {ax, ay, height}}, 0x02 | 0x10);
    }
}

void CityBuilder::makeSharedModels() {
    // Stores a mesh under its name with a box given by hand. Nothing here measures the mesh, so
    // the box must be changed along with the shapes.
    auto add = [&](const std::string& name, MeshBuilder& mesh, std::array<float, 3> lo, std::array<float, 3> hi) {
        SharedModel m;
        m.model = mesh.build(name);
        m.min = lo;
        m.max = hi;
        // Takes the farther side on each axis, because the radius is measured from the model's
        // origin and not from the middle of its box. The lamp reaches 0.3, 2.9 and 8, which makes
        // a radius of about 8.5.
        const float dx = std::max(-lo[0], hi[0]), dy = std::max(-lo[1], hi[1]), dz = std::max(-lo[2], hi[2]);
        m.radius = std::sqrt(dx * dx + dy * dy + dz * dz);
        shared_[name] = std::move(m);
    };
    // Street lamp: the pole at the origin, the arm reaching over the road along -y.
    {
        MeshBuilder lamp;
        lamp.box(h(kMetal), h(kMetal), {-0.12f, -0.12f, 0}, {0.12f, 0.12f, 8.0f}, 1.0f);
        lamp.box(h(kMetal), h(kMetal), {-0.06f, -2.6f, 7.8f}, {0.06f, 0.0f, 7.95f}, 1.0f);
        // The head is centred 2.6 units out along -y. addLampsAndSigns repeats that distance for
        // the flare, so the two must change together.
        lamp.box(h(kMetal), h(kLampGlow), {-0.3f, -2.9f, 7.6f}, {0.3f, -2.3f, 7.8f}, 1.0f);
        // The glowing underside lies 0.01 below the head's box, so the two faces do not share a
        // plane. Its corners are ordered to face down, and its white colour leaves out the
        // darkening of the dusk colours.
        lamp.quad(h(kLampGlow), {-0.28f, -2.88f, 7.59f}, {-0.28f, -2.32f, 7.59f}, {0.28f, -2.32f, 7.59f},
                  {0.28f, -2.88f, 7.59f}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, 0xFFFFFFFF);
        add("CITY_LAMP_POST", lamp, {-0.3f, -2.9f, 0}, {0.3f, 0.12f, 8.0f});
    }
    // Billboard on two posts, its picture animated; and a scrolling ticker.
    {
        MeshBuilder sign;
        sign.box(h(kMetal), h(kMetal), {-3.0f, -0.1f, 0}, {-2.8f, 0.1f, 4.0f}, 1.0f);
        sign.box(h(kMetal), h(kMetal), {2.8f, -0.1f, 0}, {3.0f, 0.1f, 4.0f}, 1.0f);
        sign.quad(h(kNeon[0]), {-3.5f, -0.15f, 3.5f}, {3.5f, -0.15f, 3.5f}, {3.5f, -0.15f, 7.0f}, {-3.5f, -0.15f, 7.0f},
                  {0, 1}, {1, 1}, {1, 0}, {0, 0}, 0xFFFFFFFF);
        // The texture runs from 0 to 4 across the board, so the scrolling picture appears four
        // times side by side.
        sign.quad(h(kTicker), {-3.5f, -0.15f, 2.6f}, {3.5f, -0.15f, 2.6f}, {3.5f, -0.15f, 3.4f},
                  {-3.5f, -0.15f, 3.4f}, {0, 1}, {4, 1}, {4, 0}, {0, 0});
        // One metal back for both pictures. Its corners start at the right end, which turns it
        // towards +y, away from the front.
        sign.quad(h(kMetal), {3.5f, 0.15f, 2.6f}, {-3.5f, 0.15f, 2.6f}, {-3.5f, 0.15f, 7.0f}, {3.5f, 0.15f, 7.0f},
                  {0, 1}, {1, 1}, {1, 0}, {0, 0});
        add("CITY_BILLBOARD", sign, {-3.5f, -0.15f, 0}, {3.5f, 0.15f, 7.0f});
    }
    // Corner arrows that step along.
    {
        MeshBuilder arrows;
        arrows.box(h(kMetal), h(kMetal), {-0.1f, -0.1f, 0}, {0.1f, 0.1f, 1.2f}, 1.0f);
        arrows.quad(h(kArrows), {-2.0f, -0.12f, 1.2f}, {2.0f, -0.12f, 1.2f}, {2.0f, -0.12f, 2.2f},
                    {-2.0f, -0.12f, 2.2f}, {0, 1}, {2, 1}, {2, 0}, {0, 0});
        add("CITY_CHEVRONS", arrows, {-2.0f, -0.12f, 0}, {2.0f, 0.1f, 2.2f});
    }
    {
        MeshBuilder barrier;
        barrier.box(h(kSidewalk), h(kSidewalk), {-2.0f, -0.4f, 0}, {2.0f, 0.4f, 1.0f}, 2.0f);
        add("CITY_BARRIER", barrier, {-2.0f, -0.4f, 0}, {2.0f, 0.4f, 1.0f});
    }
    // The sky: a dome far around the camera, its texture darker at the top.
    {
        MeshBuilder sky;
        const int around = 24, up = 6;
        const float radius = 3000.0f;
        for (int i = 0; i < around; ++i)
            for (int j = -1; j < up; ++j) {
                // Gives the point on step a around and ring b upwards, the whole dome being
                // lowered by 200. Ring -1 is at -30 degrees, so its height is 3000 * -0.5 - 200 =
                // -1700, the bottom of the box given to add() below. Ring 6 is the top, where the
                // quads shrink to triangles.
                auto point = [&](int a, int b) -> V3 {
                    const float phi = 2 * kPi * static_cast<float>(a) / around;
                    // Ring -1 hangs below the horizon, so that no gap shows beyond the city's edge.
                    const float theta = b < 0 ? -kPi / 6 : (kPi / 2) * static_cast<float>(b) / up;
                    return {radius * std::cos(theta) * std::cos(phi), radius * std::cos(theta) * std::sin(phi),
                            radius * std::sin(theta) - 200.0f};
                };
                // The picture goes round the dome four times. Ring -1 is treated as ring 0, so the
                // part below the horizon stretches the picture's bottom edge and does not start a
                // new repeat.
                auto uv = [&](int a, int b) -> UV {
                    return {static_cast<float>(a) / around * 4, 1.0f - static_cast<float>(std::max(b, 0)) / up};
                };
                // Facing inwards.
                sky.quad(h(kSky), point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j), uv(i, j),
                         uv(i, j + 1), uv(i + 1, j + 1), uv(i + 1, j), kDuskSky);
            }
        add("SKYDOME", sky, {-radius, -radius, -1700}, {radius, radius, radius});
    }
}

void CityBuilder::place(Section& section, const std::string& model, const std::array<float, 3>& position, float yaw,
                        std::uint16_t flags, const std::array<std::int16_t, 6>& thresholds, std::uint32_t lod1,
                        std::uint32_t lod4) {
    // Throws if no model has that name, so makeSharedModels() must have run, and addBuilding()
    // must store a new model before placing it.
    const SharedModel& m = shared_.at(model);
    SlotSpec slot;
    // The far versions are given by name hash, and 0 leaves an entry without a model. The entry
    // positions match those of the thresholds.
    slot.models = {m.model.nameHash, lod1, 0, 0, lod4, 0};
    slot.thresholds = thresholds;
    slot.radius = m.radius;
    const std::uint16_t index = slotFor(section, model, slot);
    // Box and position go in separately: the box is the unturned one of the model, and the yaw is
    // handed on with it.
    section.scenery.placements.push_back(placeModel(index, position, yaw, m.min, m.max, flags));
}

void CityBuilder::addGround() {
    // One ground model per cell in world coordinates; tiles near a street
    // are pavement, the rest grass.
    const float tile = 25.0f;
    for (int r = 0; r < numbers_.rows; ++r)
        for (int c = 0; c < numbers_.columns; ++c) {
            const float x0 = l_.mapMinX() + l_.cellSize * c, y0 = l_.mapMinY() + l_.cellSize * r;
            MeshBuilder& g = ground_[numbers_.main(c, r)];
            // Rounds down, so the cell size has to be a multiple of 25 for the tiles to fill the
            // cell; 200 gives 8 by 8.
            const int n = static_cast<int>(l_.cellSize / tile);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const float ax = x0 + tile * i, ay = y0 + tile * j, bx = ax + tile, by = ay + tile;
                    // Judged at the middle of the tile, so a tile is wholly pavement or wholly
                    // grass.
                    const bool pavement = l_.streetDistance(ax + tile / 2, ay + tile / 2) < 45.0f;
                    const std::uint32_t texture = h(pavement ? kSidewalk : kGrass);
                    // Texture coordinates are world coordinates times this scale, so the pattern
                    // runs on across tiles and cells. Pavement repeats after 4 units, grass after
                    // 10.
                    const float s = pavement ? 0.25f : 0.1f;
                    g.quad(texture, {ax, ay, 0}, {bx, ay, 0}, {bx, by, 0}, {ax, by, 0}, {ax * s, ay * s},
                           {bx * s, ay * s}, {bx * s, by * s}, {ax * s, by * s}, kDuskGround);
                }
        }
    if (!o_.collision) return;
    // The collision ground is one flat sheet at height 0, cut into squares of 16 units without
    // regard to the cells. Roads add no polygons of their own and rely on it; the last squares may
    // reach past the map's edge by less than one step.
    const float step = 16.0f;
    const float x1 = l_.mapMinX() + l_.cellSize * numbers_.columns, y1 = l_.mapMinY() + l_.cellSize * numbers_.rows;
    for (float x = l_.mapMinX(); x < x1; x += step)
        for (float y = l_.mapMinY(); y < y1; y += step)
            collisionQuad({{x, y, 0}, {x + step, y, 0}, {x + step, y + step, 0}, {x, y + step, 0}}, 0x10, 1);
}

void CityBuilder::addRoads() {
    const float w = l_.roadHalfWidth;
    // The circuit: a strip of quads along the centre line, kerbs on both sides.
    const std::vector<Point2> line = l_.circuit(5.0f);
    const std::size_t n = line.size();
    const auto inner = l_.innerStreets();
    float along = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 a = line[i], b = line[(i + 1) % n];
        // Neighbours are taken modulo the number of points, since the circuit is closed: the last
        // piece leads back to the first point.
        const Point2 prev = line[(i + n - 1) % n], next = line[(i + 2) % n];
        // The unit vector to the left of the way from p0 to p1: a way along +x gives +y. The two
        // points must differ, or the length is zero.
        auto leftAt = [](Point2 p0, Point2 p1) {
            const float dx = p1.x - p0.x, dy = p1.y - p0.y, len = std::hypot(dx, dy);
            return Point2{-dy / len, dx / len};
        };
        // The direction at each point is taken across its two neighbours. The next piece works out
        // the same vector for its own start, so the strips meet without gaps or overlaps in the
        // bends.
        const Point2 la = leftAt(prev, b), lb = leftAt(a, next);
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        auto at = [](Point2 p, Point2 left, float offset, float z) -> V3 {
            return {p.x + left.x * offset, p.y + left.y * offset, z};
        };
        // A piece belongs to the cell under its middle and may stick out over the border, which is
        // why writeStreams measures the finished mesh.
        MeshBuilder& g = groundOf((a.x + b.x) / 2, (a.y + b.y) / 2);
        // One road picture covers 28 units. The distance is carried from piece to piece, so the
        // markings continue without a jump.
        const float v0 = along / 28.0f, v1 = (along + len) / 28.0f;
        // Lifted 0.03 above the ground and 0.01 above the side streets, so that the surfaces do
        // not flicker through each other.
        g.quad(h(kRoad), at(a, la, -w, 0.03f), at(b, lb, -w, 0.03f), at(b, lb, w, 0.03f), at(a, la, w, 0.03f),
               {1, v0}, {1, v1}, {0, v1}, {0, v0}, kDuskGround);
        along += len;
        const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        for (float side : {-1.0f, 1.0f}) {
            // No kerb across the mouth of a side street.
            bool mouth = false;
            for (const auto& [p, q] : inner) {
                // The tested point is the middle of the kerb, which is 0.6 wide, halfway along the
                // piece.
                const float sx = mx + la.x * side * (w + 0.3f), sy = my + la.y * side * (w + 0.3f);
                const float dx = q.x - p.x, dy = q.y - p.y, l2 = dx * dx + dy * dy;
                // Projects the point onto the side street; 0 is its start and 1 its end. Clamping
                // measures to the street itself and not to the endless line through it, so kerbs
                // farther along that line stay.
                const float t = std::clamp(((sx - p.x) * dx + (sy - p.y) * dy) / l2, 0.0f, 1.0f);
                if (std::hypot(sx - (p.x + t * dx), sy - (p.y + t * dy)) < w + 1.5f) mouth = true;
            }
            if (mouth) continue;
            const float o0 = side * w, o1 = side * (w + 0.6f);
            const V3 p0 = at(a, la, o0, 0.1f), p1 = at(b, lb, o0, 0.1f), p2 = at(b, lb, o1, 0.1f), p3 = at(a, la, o1, 0.1f);
            // One picture, half red and half white, covers 2 units, so each colour is one unit
            // long.
            if (side > 0)
                g.quad(h(kKerb), p0, p1, p2, p3, {0, 0}, {len / 2, 0}, {len / 2, 1}, {0, 1}, kDuskGround);
            else
                g.quad(h(kKerb), p1, p0, p3, p2, {len / 2, 0}, {0, 0}, {0, 1}, {len / 2, 1}, kDuskGround);
            // Counter-clockwise from above on both sides, so the kerb faces up.
            const V3 k[4] = {side > 0 ? p0 : p1, side > 0 ? p1 : p0, side > 0 ? p2 : p3, side > 0 ? p3 : p2};
            // The polygon lies at the height of the visible kerb and carries surface 2, where the
            // ground has surface 1.
            collisionQuad({{k[0][0], k[0][1], 0.1f}, {k[1][0], k[1][1], 0.1f}, {k[2][0], k[2][1], 0.1f},
                           {k[3][0], k[3][1], 0.1f}},
                          0x10, 2);
        }
    }
    // Side streets, a little below the circuit where they meet it.
    for (const auto& [p, q] : inner) {
        const float dx = q.x - p.x, dy = q.y - p.y, total = std::hypot(dx, dy);
        const Point2 left{-dy / total, dx / total};
        // Pieces of at most 10 units let each go into the ground mesh of the cell it lies in: a
        // street of 95 units gives ten pieces of 9.5.
        const int pieces = static_cast<int>(std::ceil(total / 10.0f));
        for (int i = 0; i < pieces; ++i) {
            const float s0 = total * i / pieces, s1 = total * (i + 1) / pieces;
            const Point2 a{p.x + dx / total * s0, p.y + dy / total * s0}, b{p.x + dx / total * s1, p.y + dy / total * s1};
            MeshBuilder& g = groundOf((a.x + b.x) / 2, (a.y + b.y) / 2);
            g.quad(h(kRoad), {a.x - left.x * w, a.y - left.y * w, 0.02f}, {b.x - left.x * w, b.y - left.y * w, 0.02f},
                   {b.x + left.x * w, b.y + left.y * w, 0.02f}, {a.x + left.x * w, a.y + left.y * w, 0.02f},
                   {1, s0 / 28}, {1, s1 / 28}, {0, s1 / 28}, {0, s0 / 28}, kDuskGround);
        }
    }
}

// The point x, y is the middle of the front, and the body reaches back along the local +y. A
// building that does not fit is dropped without a sign to the caller.
void CityBuilder::addBuilding(float x, float y, float yaw, float width, float depth) {
    // Keep clear of every street, the circuit's rounded corners included.
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Tests nine points of the footprint: corners, middles of the sides and the centre.
    for (float u : {-width / 2, 0.0f, width / 2})
        for (float v : {0.0f, depth / 2, depth}) {
            // Turns the local point by the yaw. At a quarter turn a point straight back by the
            // depth lands at x minus the depth.
            const float wx = x + u * c - v * s, wy = y + u * s + v * c;
            // Leaves before any random draw, so a change to this clearance also changes the draws,
            // and with them the look, of the buildings that follow.
            if (l_.streetDistance(wx, wy) < l_.roadHalfWidth + 4.0f) return;
            const float mapX1 = l_.mapMinX() + l_.cellSize * numbers_.columns;
            const float mapY1 = l_.mapMinY() + l_.cellSize * numbers_.rows;
            if (wx < l_.mapMinX() + 2 || wy < l_.mapMinY() + 2 || wx > mapX1 - 2 || wy > mapY1 - 2) return;
        }
    static const float kHeights[] = {12, 20, 32, 48};
    const float height = kHeights[random_.pick(4)];
    // Two in three of the buildings of 32 and up are glass, and one in four of the lower ones.
    // Either way one number is drawn.
    const bool glass = height >= 32 ? random_.pick(3) != 0 : random_.pick(4) == 0;
    // The name holds each value that shapes the mesh, so buildings with equal names can share one
    // model. The widths and depths are whole numbers, so the casts lose nothing.
    const std::string name = "CITY_BLD_" + std::to_string(static_cast<int>(width)) + "_" +
                             std::to_string(static_cast<int>(depth)) + "_" + std::to_string(static_cast<int>(height)) +
                             (glass ? "_G" : "_B");
    if (!shared_.count(name)) {
        MeshBuilder near, far;
        near.box(h(glass ? kGlass : kBrick), h(kRoof), {-width / 2, 0, 0}, {width / 2, depth, height}, glass ? 12.0f : 8.0f,
                 kDusk);
        far.box(h(kFar), h(kRoof), {-width / 2, 0, 0}, {width / 2, depth, height}, 16.0f, kDusk);
        SharedModel m;
        m.model = near.build(name);
        m.min = {-width / 2, 0, 0};
        m.max = {width / 2, depth, height};
        // The distance from the origin, at the middle of the front, to a rear top corner: for 20
        // by 18 by 12 the root of 100 + 324 + 144, about 23.8.
        m.radius = std::sqrt(width * width / 4 + depth * depth + height * height);
        shared_[name] = std::move(m);
        // Copied from the near version to keep its box and radius; the mesh is then replaced.
        // Being in the shared map is what gets the far model written into the shared block.
        SharedModel f = shared_[name];
        f.model = far.build(name + "_F");
        shared_[name + "_F"] = std::move(f);
    }
    // The section is picked by the building's centre, half the depth behind the front, since the
    // front alone may lie in the neighbouring cell.
    place(mainOf(x + (depth / 2) * -s, y + (depth / 2) * c), name, {x, y, 0}, yaw, kReflected, {48, 3, 0, 0, 16, 0},
          h(name + "_F"), h(name + "_F"));
    if (!o_.collision) return;
    auto corner = [&](float u, float v) { return Point2{x + u * c - v * s, y + u * s + v * c}; };
    const Point2 k[4] = {corner(-width / 2, 0), corner(width / 2, 0), corner(width / 2, depth), corner(-width / 2, depth)};
    // The collision walls stop at 12 units, even for a building of 48.
    for (int i = 0; i < 4; ++i) wall(k[i].x, k[i].y, k[(i + 1) % 4].x, k[(i + 1) % 4].y, std::min(height, 12.0f));
}

void CityBuilder::addBuildings() {
    // The building line lies 6 units beyond the road's edge, 2 more than addBuilding() asks for,
    // so a straight front on this line passes its street test.
    const float setback = l_.roadHalfWidth + 6.0f;
    static const float kWidths[] = {20, 28, 36};
    static const float kDepths[] = {18, 24};
    // Walks one side of a lot from `from` to `to` (both on the building line),
    // the buildings' fronts facing `yaw`'s -y.
    auto row = [&](Point2 from, Point2 to, float yaw) {
        const float len = std::hypot(to.x - from.x, to.y - from.y);
        const float ux = (to.x - from.x) / len, uy = (to.y - from.y) / len;
        float at = 2.0f;
        while (true) {
            // The width is drawn before it is known to fit, so each row uses up one more number at
            // its end. A row shorter than 22 units stays empty.
            const float width = kWidths[random_.pick(3)];
            if (at + width > len) break;
            const float depth = kDepths[random_.pick(2)];
            const float mid = at + width / 2;
            addBuilding(from.x + ux * mid, from.y + uy * mid, yaw, width, depth);
            // Leaves a gap of 3, 5 or 7 units. It moves on even when addBuilding() refused the
            // place, which then remains a hole in the row.
            at += width + 3.0f + static_cast<float>(random_.pick(3)) * 2.0f;
        }
    };
    for (int i = 0; i < l_.blockColumns; ++i)
        for (int j = 0; j < l_.blockRows; ++j) {
            const float x0 = l_.minX() + l_.blockSize * i + setback, x1 = l_.minX() + l_.blockSize * (i + 1) - setback;
            const float y0 = l_.minY() + l_.blockSize * j + setback, y1 = l_.minY() + l_.blockSize * (j + 1) - setback;
            // Each row runs so that the turned buildings reach into the block, with the front on
            // the building line.
            row({x0, y0}, {x1, y0}, 0);             // fronts facing -y
            row({x1, y1}, {x0, y1}, kPi);           // +y
            // The side rows start 26 units in, clear of the rows along the other two sides, whose
            // deepest building is 24.
            row({x1, y0 + 26}, {x1, y1 - 26}, kPi / 2);   // +x
            row({x0, y1 - 26}, {x0, y0 + 26}, -kPi / 2);  // -x
        }
    // Outside the circuit, facing it.
    const float r = l_.cornerRadius + 10;
    // At half a turn the bodies reach towards -y, away from the circuit, and the fronts look at
    // it.
    row({l_.maxX() - r, l_.minY() - setback}, {l_.minX() + r, l_.minY() - setback}, kPi);
    row({l_.minX() + r, l_.maxY() + setback}, {l_.maxX() - r, l_.maxY() + setback}, 0);
    row({l_.maxX() + setback, l_.maxY() - r}, {l_.maxX() + setback, l_.minY() + r}, -kPi / 2);
    row({l_.minX() - setback, l_.minY() + r}, {l_.minX() - setback, l_.maxY() - r}, kPi / 2);
}

void CityBuilder::addLampsAndSigns() {
    const float total = l_.circuitLength();
    // Rounded down and then spread evenly, so lamps are at least 40 units apart: 1010 units give
    // 25 lamps at 40.4.
    const int lamps = static_cast<int>(total / 40.0f);
    for (int i = 0; i < lamps; ++i) {
        const CircuitPoint p = circuitPointAt(l_, total * static_cast<float>(i) / lamps);
        // The outer side of a counter-clockwise circuit is on the right.
        const float ox = std::sin(p.heading), oy = -std::cos(p.heading);
        const float x = p.x + ox * (l_.roadHalfWidth + 2.0f), y = p.y + oy * (l_.roadHalfWidth + 2.0f);
        // The arm points along the local -y. At heading 0 the lamp stands on the -y side of the
        // road, and the half turn swings the arm to +y, over the road.
        const float yaw = p.heading + kPi;
        // On an open stretch the spot is 2 units off the road; a smaller distance than this means
        // that another street passes there.
        if (l_.streetDistance(x, y) < l_.roadHalfWidth + 1.0f) continue;
        Section& section = detailOf(x, y);
        place(section, "CITY_LAMP_POST", {x, y, 0}, yaw, 0, {4, 0, 0, 0, 0, 0});
        FlareEntry flare;
        flare.mirror = o_.collision;  // mirroring asks the collision for the ground
        // The head hangs 2.6 units towards the road (local -y).
        flare.position = {x + std::sin(yaw) * 2.6f, y - std::cos(yaw) * 2.6f, 7.55f};
        // Lamps belong to the cell's main section: the world draws the lamps
        // of main sections only.
        const Cell cell = cellOf(x, y);
        flare.section = numbers_.main(cell.column, cell.row);
        flares_.push_back(flare);
    }
    // Billboards and chevrons on the outside of the circuit.
    for (int i = 0; i < 6; ++i) {
        // The half step puts the six signs at the middle of equal sixths. A skipped spot still
        // uses up its index, so the two kinds keep their places.
        const CircuitPoint p = circuitPointAt(l_, total * (static_cast<float>(i) + 0.5f) / 6);
        const float ox = std::sin(p.heading), oy = -std::cos(p.heading);
        const float x = p.x + ox * (l_.roadHalfWidth + 4.5f), y = p.y + oy * (l_.roadHalfWidth + 4.5f);
        if (l_.streetDistance(x, y) < l_.roadHalfWidth + 2.0f) continue;
        place(detailOf(x, y), i % 2 ? "CITY_CHEVRONS" : "CITY_BILLBOARD", {x, y, 0}, p.heading + kPi, 0,
              {6, 0, 0, 0, 0, 0});
    }
}

void CityBuilder::addOptionalSections() {
    // 2650: barriers closing the side streets where they meet the circuit,
    // 2651: the same for another track's layout.
    for (std::int16_t number : {std::int16_t(2650), std::int16_t(2651)}) {
        // Created here, since build() registers the cells' sections alone. Both are built for each
        // track; wanted() decides later which of them the statistics count.
        Section& s = sections_[number];
        s.scenery.number = number;
        for (const auto& [p, q] : l_.innerStreets()) {
            const float dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
            // Measured inwards from each end of the street; the sign turns the direction round for
            // the far end.
            const float inset = number == 2650 ? 14.0f : 30.0f;
            for (const auto& [end, sign] : {std::pair{p, 1.0f}, std::pair{q, -1.0f}}) {
                const float x = end.x + dx / len * inset * sign, y = end.y + dy / len * inset * sign;
                // A barrier is long along its local x, so a quarter turn from the street's
                // direction lays it across.
                const float yaw = std::atan2(dy, dx) + kPi / 2;
                // Three barriers 4 units long with gaps of 0.2 cover 12.4 units across the street.
                for (float offset : {-4.2f, 0.0f, 4.2f})
                    place(s, "CITY_BARRIER", {x + std::cos(yaw) * offset, y + std::sin(yaw) * offset, 0}, yaw, 0,
                          {3, 0, 0, 0, 0, 0});
            }
        }
    }
}

// The dome is a section of its own, and writeStreams puts it into the shared stream with its
// model.
void CityBuilder::addSky() {
    Section& s = sections_[2600];
    s.scenery.number = 2600;
    place(s, "SKYDOME", {0, 0, 0}, 0, 0, {0, 0, 0, 0, 0, 0});
}

void CityBuilder::addBoundaryWalls() {
    if (!o_.collision) return;
    const float x0 = l_.mapMinX(), y0 = l_.mapMinY();
    const float x1 = x0 + l_.cellSize * numbers_.columns, y1 = y0 + l_.cellSize * numbers_.rows;
    // The four walls follow the outer edge of the cells, 4 units high, and meet at the corners.
    wall(x0, y0, x1, y0, 4);
    wall(x1, y0, x1, y1, 4);
    wall(x1, y1, x0, y1, 4);
    wall(x0, y1, x0, y0, 4);
}

void CityBuilder::writeStreams(CityFiles& files) {
    StreamFileBuilder shared, track;
    // Each block gets a writer of its own, so alignment inside it counts from the start of the
    // block and not of the stream. A null argument leaves that part out.
    auto blockOf = [](const std::vector<const ModelSpec*>& models, const ScenerySectionSpec* section,
                      const TexturePackSpec* textures, const std::vector<AnimationSpec>* animations) {
        ChunkWriter w;
        if (textures) writeTexturePack(w, *textures);
        if (animations) writeTextureAnimations(w, *animations);
        for (const ModelSpec* m : models) writeModel(w, *m);
        if (section) writeScenerySection(w, *section);
        return w.finish();
    };
    auto addBlock = [&](StreamFileBuilder& stream, std::uint32_t kind, const std::string& name, std::int16_t section,
                        const std::vector<std::uint8_t>& bytes) {
        // The range returned by the stream goes into the block table, which is how a block is
        // found again in its file.
        const StreamFileBuilder::Range range = stream.add(bytes);
        files.blocks.push_back({name, section, false, kind, range.offset, range.length});
    };

    // Shared block: the textures, animations and models every section uses.
    TexturePackSpec pack;
    pack.name = "CITY_" + o_.region;
    pack.hash = nameHash(pack.name);
    pack.textures.push_back(picturedTexture(kBrick, Pattern::brick, 128));
    pack.textures.push_back(picturedTexture(kGlass, Pattern::glass, 128));
    pack.textures.push_back(picturedTexture(kRoof, Pattern::concrete, 64));
    pack.textures.push_back(picturedTexture(kFar, Pattern::glass, 32));
    pack.textures.push_back(solidTexture(kMetal, 22, 0xFF5A5F66, 8));
    TextureSpec glow = solidTexture(kLampGlow, 21, 0xFFFFF1C8, 8);
    pack.textures.push_back(glow);
    pack.textures.push_back(picturedTexture(kSky, Pattern::sky, 256));
    const std::uint32_t neon[3] = {0xFFFF2FB4, 0xFF2FE6FF, 0xFFFFD82F};
    for (int i = 0; i < 3; ++i) pack.textures.push_back(solidTexture(kNeon[i], 22, neon[i], 16));
    TextureSpec ticker = picturedTexture(kTicker, Pattern::sign, 64);
    ticker.scroll = {1, 0, 8192, 0, 0, 0};  // a quarter of the picture per second
    pack.textures.push_back(ticker);
    TextureSpec arrows = picturedTexture(kArrows, Pattern::sign, 32);
    arrows.scroll = {2, 64, -16384, 0, 0, 0};  // half a picture every quarter second
    pack.textures.push_back(arrows);
    const std::vector<AnimationSpec> animations{{"CITY_NEON", 2, {h(kNeon[0]), h(kNeon[1]), h(kNeon[2])}, -1}};
    // Pointers into the map stay valid, as no model is added from here on. The dome is left out
    // because the next block carries it.
    std::vector<const ModelSpec*> models;
    for (const auto& [name, m] : shared_)
        if (name != "SKYDOME") models.push_back(&m.model);
    addBlock(shared, 1, "SHARED", 1, blockOf(models, nullptr, &pack, &animations));
    addBlock(shared, 1, "SKY", 2600, blockOf({&shared_.at("SKYDOME").model}, &sections_.at(2600).scenery, nullptr, nullptr));

    // One block per section, with the cell's ground model.
    std::vector<ModelSpec> groundModels;
    for (auto& [number, section] : sections_) {
        if (number == 2600) continue;
        std::vector<const ModelSpec*> own;
        // Lives until the end of this pass, because the list above holds a pointer to it while the
        // block is written.
        ModelSpec ground;
        // Meshes are kept under main numbers, so detail and optional sections find none and go on
        // with their placements alone.
        if (auto g = ground_.find(number); g != ground_.end() && !g->second.empty()) {
            ground = g->second.build("CITY_GROUND_" + std::to_string(number));
            ground.meshFlags = 0x40;  // the roads show the reflection where their texture's alpha lets it
            SlotSpec slot;
            slot.models[0] = ground.nameHash;
            // Half the diagonal of a cell is about 0.71 of its size, so 0.75 leaves a little room
            // for road pieces that stick out.
            slot.radius = l_.cellSize * 0.75f;
            const std::uint16_t index = slotFor(section, ground.name, slot);
            PlacementSpec p;
            p.slot = index;
            p.flags = kIdentity;
            // The cell's square, found again from its ground's extent.
            float lo[3] = {1e9f, 1e9f, 0}, hi[3] = {-1e9f, -1e9f, 1};
            const std::uint8_t* v = ground.vertices.data();
            for (std::uint32_t k = 0; k < ground.vertexCount; ++k) {
                float xy[2];
                // A vertex takes 36 bytes and starts with x and y. Copying them avoids reading
                // floats from a byte buffer through a cast pointer.
                std::memcpy(xy, v + k * 36, 8);
                lo[0] = std::min(lo[0], xy[0]), lo[1] = std::min(lo[1], xy[1]);
                hi[0] = std::max(hi[0], xy[0]), hi[1] = std::max(hi[1], xy[1]);
            }
            for (int i = 0; i < 3; ++i) {
                // Rounds outwards so that the whole-number box still encloses the mesh: -12.3
                // becomes -13 and 12.3 becomes 13. The map must stay within the range of an
                // int16_t.
                p.boxMin[i] = static_cast<std::int16_t>(std::floor(lo[i]));
                p.boxMax[i] = static_cast<std::int16_t>(std::ceil(hi[i]));
            }
            p.position = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, 0};
            // Put in front of the models placed earlier. Placements refer to slots by index, not
            // to each other, so moving them along does no harm.
            section.scenery.placements.insert(section.scenery.placements.begin(), p);
            own.push_back(&ground);
            ++files.stats.models;
        }
        // A section with nothing in it gets no block; the statistics in build() use the same test.
        if (section.scenery.placements.empty()) continue;
        addBlock(track, 2, "S" + std::to_string(number), number, blockOf(own, &section.scenery, nullptr, nullptr));
    }
    files.stats.models += static_cast<std::uint32_t>(shared_.size());
    files.sharedStream = shared.bytes();
    files.trackStream = track.bytes();
}

CityFiles CityBuilder::build() {
    for (int r = 0; r < numbers_.rows; ++r)
        for (int c = 0; c < numbers_.columns; ++c) {
            // Sets the number that a section created by lookup would lack, so this loop comes
            // before the add methods.
            sections_[numbers_.main(c, r)].scenery.number = numbers_.main(c, r);
            sections_[numbers_.detail(c, r)].scenery.number = numbers_.detail(c, r);
        }
    // First among the steps that fill the city, as the others place these models by name.
    makeSharedModels();
    addGround();
    addRoads();
    addBuildings();
    addLampsAndSigns();
    addOptionalSections();
    addSky();
    addBoundaryWalls();

    CityFiles files;
    // Runs after the add methods, whose results it packs, and before the statistics, because it
    // adds the ground placements that they count.
    writeStreams(files);

    // Areas: one per cell; each sees the main sections two cells around and
    // the details of its neighbours.
    for (int r = 0; r < numbers_.rows; ++r)
        for (int c = 0; c < numbers_.columns; ++c) {
            const float x0 = l_.mapMinX() + l_.cellSize * c, y0 = l_.mapMinY() + l_.cellSize * r;
            const float x1 = x0 + l_.cellSize, y1 = y0 + l_.cellSize;
            const std::int16_t id = numbers_.main(c, r);
            files.boundaries.push_back({id, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, -1});
            VisibilityEntry list{id, {}, -1};
            // Going ring by ring lists the cell itself first and then its surroundings by
            // distance.
            for (int ring = 0; ring <= 2; ++ring)
                for (int dr = -ring; dr <= ring; ++dr)
                    for (int dc = -ring; dc <= ring; ++dc) {
                        // Skips cells that an inner ring has listed, so no section appears twice.
                        // A cell far from the edge gets 25 main and 9 detail sections, a corner
                        // cell of a large map 9 and 4.
                        if (std::max(std::abs(dr), std::abs(dc)) != ring) continue;
                        const int cc = c + dc, rr = r + dr;
                        if (cc < 0 || rr < 0 || cc >= numbers_.columns || rr >= numbers_.rows) continue;
                        list.sections.push_back(static_cast<std::uint16_t>(numbers_.main(cc, rr)));
                        if (ring <= 1) list.sections.push_back(static_cast<std::uint16_t>(numbers_.detail(cc, rr)));
                    }
            files.visibility.push_back(std::move(list));
        }
    files.optionalSections = o_.optionalSections;
    files.flares = flares_;

    files.bundleTextures.name = "TRACK_" + std::to_string(o_.trackNumber);
    files.bundleTextures.hash = nameHash(files.bundleTextures.name);
    // The alpha of a road texture is how much of the reflection it shows:
    // wet asphalt a little, pavement and grass nothing.
    auto withAlpha = [](TextureSpec t, std::uint8_t alpha) {
        // Pixels are four bytes with the alpha last. The texture came in by value, so the change
        // stays in this copy.
        for (std::size_t i = 3; i < t.pixels.size(); i += 4) t.pixels[i] = alpha;
        return t;
    };
    files.bundleTextures.textures.push_back(withAlpha(picturedTexture(kRoad, Pattern::road, 128), 0x50));
    files.bundleTextures.textures.push_back(withAlpha(picturedTexture(kSidewalk, Pattern::concrete, 128), 0));
    files.bundleTextures.textures.push_back(withAlpha(picturedTexture(kGrass, Pattern::grass, 64), 0));
    TextureSpec kerb;
    kerb.name = kKerb;
    kerb.nameHash = h(kKerb);
    kerb.width = kerb.height = 16;
    kerb.formatCode = 21;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool red = x < 8;
            // The bytes are blue, green, red and alpha, so 200 in third place makes the red half.
            // Alpha 0 keeps the kerb without reflection.
            kerb.pixels.insert(kerb.pixels.end(), {std::uint8_t(red ? 40 : 235), std::uint8_t(red ? 40 : 235),
                                                   std::uint8_t(red ? 200 : 235), 0});
        }
    files.bundleTextures.textures.push_back(kerb);

    if (o_.collision) {
        files.collision = buildCollision(collision_);
        files.hasCollision = true;
    }
    files.stats.blocks = 0;
    // Blocks of optional sections that this track does not list are left out of the count but
    // remain in the table and the stream.
    for (const BlockEntry& b : files.blocks) files.stats.blocks += wanted(b.section) ? 1 : 0;
    files.stats.areas = static_cast<std::uint32_t>(files.boundaries.size());
    files.stats.lamps = static_cast<std::uint32_t>(flares_.size());
    files.stats.animations = 1;
    files.stats.collisionPolygons = static_cast<std::uint32_t>(collision_.size());
    for (const auto& [number, section] : sections_) {
        if (section.scenery.placements.empty() || !wanted(number)) continue;
        ++files.stats.sections;
        files.stats.placements += static_cast<std::uint32_t>(section.scenery.placements.size());
    }
    return files;
}

}  // namespace

CityFiles buildCity(const CityOptions& options) { return CityBuilder(options).build(); }

void writeCityBundle(ChunkWriter& bundle, const CityFiles& city) {
    // A city built without collision has no such chunk at all, rather than an empty one.
    if (city.hasCollision) writeCollision(bundle, city.collision);
    writeTexturePack(bundle, city.bundleTextures);
    writeBlockTable(bundle, city.blocks);
    writeBoundaries(bundle, city.boundaries);
    writeVisibilityLists(bundle, city.visibility);
    writeOptionalSections(bundle, city.optionalSections);
    writeLamps(bundle, city.flares);
}

// The options must be those the city was built from, since region and track number name the files.
// The routes callback may be null; otherwise it writes first and must close each chunk it opens,
// or finish() throws.
void writeCityFiles(const std::filesystem::path& root, const CityOptions& options, const CityFiles& city,
                    void (*routes)(ChunkWriter&)) {
    ChunkWriter bundle;
    if (routes) routes(bundle);
    writeCityBundle(bundle, city);
    const std::string number = std::to_string(options.trackNumber);
    writeJdlzGameFile(root, "Tracks\\TRACKB" + number + ".lzc", bundle.finish());
    // Views the bytes as text without copying them; the city's vectors outlive both calls below.
    auto text = [](const std::vector<std::uint8_t>& b) { return std::string_view(reinterpret_cast<const char*>(b.data()), b.size()); };
    writeGameFile(root, "Tracks\\STREAM" + options.region + ".BUN", text(city.sharedStream));
    writeGameFile(root, "Tracks\\STREAM" + options.region + "_" + number + ".BUN", text(city.trackStream));
}

}  // namespace velk::gamegen
