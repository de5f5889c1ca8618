#pragma once

#include <string>

namespace Unigine {
class Node;
namespace detail {

// The live scene as text, one node a line, children indented under their
// parent, a reference's nodes and a world cluster's references under it:
// type, id, name, enabled, world transform rounded to 0.001 (3x4, row by row),
// surfaces (name:material), a mesh cluster's instance count, a decal's material.
std::string dumpScene();
// The same for one node and what is shown under it.
std::string dumpSubtree(const Node& node);

}  // namespace detail
}  // namespace Unigine
