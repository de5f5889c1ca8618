#pragma once

namespace Unigine {
namespace detail {

// Class names of the node type codes; "" and -1 when unknown.
const char* nodeTypeName(int type);
int nodeTypeByName(const char* name);

}  // namespace detail
}  // namespace Unigine
