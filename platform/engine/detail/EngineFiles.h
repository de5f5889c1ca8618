#pragma once

namespace Unigine {
namespace detail {

// Version written into and expected in the engine's XML files.
constexpr const char* ENGINE_FILE_VERSION = "2.5.0.2";

}  // namespace detail
}  // namespace Unigine
