#pragma once
// The street plan of a generated city: a grid of blocks between streets, the
// circuit around the whole grid with rounded corners, and the cells that
// become the world's sections and areas.
#include <cstdint>
#include <vector>

namespace velk::gamegen {

struct Point2 {
    float x = 0;
    float y = 0;
};

struct CityLayout {
    int blockColumns = 3;
    int blockRows = 2;
    float blockSize = 200;     // street to street
    float margin = 100;        // beyond the circuit up to the map's edge
    float cellSize = 100;      // one section and area each
    float cornerRadius = 40;   // of the circuit
    float roadHalfWidth = 7;

    float minX() const { return -blockColumns * blockSize / 2; }
    float maxX() const { return blockColumns * blockSize / 2; }
    float minY() const { return -blockRows * blockSize / 2; }
    float maxY() const { return blockRows * blockSize / 2; }
    float mapMinX() const { return minX() - margin; }
    float mapMinY() const { return minY() - margin; }
    int cellColumns() const { return static_cast<int>((maxX() - minX() + 2 * margin) / cellSize); }
    int cellRows() const { return static_cast<int>((maxY() - minY() + 2 * margin) / cellSize); }

    // The circuit's centre line, counter-clockwise, starting in the middle of
    // the bottom straight, points about `step` apart, not closed.
    std::vector<Point2> circuit(float step) const;
    float circuitLength() const;
    // The streets inside the circuit: straight lines between two points.
    std::vector<std::pair<Point2, Point2>> innerStreets() const;
    // Distance to the nearest street centre line (circuit included).
    float streetDistance(float x, float y) const;
};

// A point of the circuit `distance` metres from its start, with its heading
// (radians about z, 0 = +x).
struct CircuitPoint {
    float x = 0;
    float y = 0;
    float heading = 0;
};
CircuitPoint circuitPointAt(const CityLayout& layout, float distance);

// The demo game's track 1001.
CityLayout demoCityLayout();

}  // namespace velk::gamegen
