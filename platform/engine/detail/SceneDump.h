#pragma once

#include <string>

namespace Unigine {
namespace detail {

// The live scene as text, one node a line, children indented under their
// parent and a reference's nodes under it: type, id, name, enabled, world
// transform rounded to 0.001 (3x4, row by row) and surfaces (name:material).
std::string dumpScene();

}  // namespace detail
}  // namespace Unigine
