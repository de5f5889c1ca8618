#pragma once

#include <string>

namespace Unigine {
namespace detail {

// Loading and unloading the world's contents; the engine runs the logics around them.
class WorldLoader {
public:
    // The world name queued by World::load ("" when none), taken off the queue.
    static std::string takePending();
    // Destroys the nodes handed to the world and the Editor's.
    static void unload();
    // Reads "<data path><name>.world": libraries, script, render settings and
    // nodes (handed to the world and registered). A missing file is logged and
    // gives an empty world.
    static bool load(const std::string& name);
    // The startup world when no option and no config value names it: its file
    // may well be missing, which the next load of it then only mentions.
    static void setUnnamedStartup(const std::string& name);
};

}  // namespace detail
}  // namespace Unigine
