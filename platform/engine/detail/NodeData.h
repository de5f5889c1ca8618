#pragma once

#include <string>

#include "platform/engine/Xml.h"

namespace Unigine {
namespace detail {

// Node user data in files: data that parses as XML elements is kept as the
// children of the "data" element, other data as its text.
void writeNodeData(const std::string& data, const Ptr<Xml>& element);
std::string readNodeData(const Xml& element);

}  // namespace detail
}  // namespace Unigine
