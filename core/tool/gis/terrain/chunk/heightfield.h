#pragma once

#include <cstdint>
#include <vector>

#include "core/tool/gis/terrain/chunk/Coordinate.h"

namespace ctb::chunk {

class mesh;

// Chunked-LOD simplification of a square grid of 2^k + 1 heights: every grid
// point gets an activation level from the vertical error its omission would
// cause; BuildMesh emits the points of level 0 and above as one triangle strip.
class heightfield
{
public:
    // Views size x size heights in row order (not copied, not owned); every
    // point starts inactive. Throws std::invalid_argument unless size is 2^k + 1.
    heightfield(const float* heights, int size);

    int GetSize() const { return size_; }
    int IndexOf(int x, int y) const { return x + y * size_; }
    float HeightAt(int x, int y) const { return heights_[IndexOf(x, y)]; }

    // Levels for the threshold in metres; smoothSmallLevels adds a 17 x 17 lattice.
    void ComputeLevels(double maxError, bool smoothSmallLevels);
    void BuildMesh(mesh& receiver);

    // -1 for an inactive point.
    int LevelAt(int x, int y) const;
    // Raises a point to `level`; a level is never lowered.
    void RaiseLevel(int x, int y, int level);

private:
    using Point = Coordinate<int>;

    struct StripState
    {
        Point buffer[2];
        int current = 0;
        int activationLevel = 0;
        int previousLevel = 0;

        bool Holds(const Point& p) const { return buffer[0] == p || buffer[1] == p; }
    };

    void ClearLevels();
    void SetLevel(int x, int y, int level);
    void ActivateIfInactive(int x, int y);
    void MarkBaseVertices(Point apex, Point right, Point left, double maxError);
    void SpreadLevels(Point centre, int level, int target);
    void BuildBlock(mesh& receiver, Point centre);
    void BuildQuadrant(mesh& receiver, StripState& state, Point left, Point top, Point right, int depth);
    void Emit(mesh& receiver, const Point& p) const;

    const float* heights_;
    int size_;
    int logSize_;
    // Four bits per point; the value 15 marks an inactive point.
    std::vector<std::uint8_t> levels_;
};

}  // namespace ctb::chunk
