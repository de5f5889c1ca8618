#pragma once

namespace ctb::chunk {

class heightfield;

// Receiver of the triangle strip that heightfield::BuildMesh emits. The strip
// carries degenerate triangles (repeated points); receivers get them unchanged.
class mesh
{
public:
    virtual ~mesh() = default;
    virtual void Reset() = 0;
    virtual void AddStripVertex(const heightfield& field, int x, int y) = 0;
};

}  // namespace ctb::chunk
