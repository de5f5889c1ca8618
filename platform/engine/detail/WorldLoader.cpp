/*
 * Turns a world name into loaded contents and takes them down again. A load resets the render
 * settings, reads the XML root, loads the material and property libraries and then the nodes,
 * which go to the Editor one by one. The name kept by setUnnamedStartup is shared state that the
 * next read consumes. load doesn't remove what an earlier load left, so unload has to run between
 * two loads.
 */
#include "platform/engine/detail/WorldLoader.h"

#include <filesystem>
#include <vector>

#include "platform/engine/Players.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/NodeFile.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/RenderSettings.h"
#include "platform/engine/detail/WeatherScript.h"

namespace Unigine {
namespace detail {

namespace {

// Texts of the "library" children of the root's child called section.
std::vector<std::string> libraries(const Xml& root, const char* section) {
    std::vector<std::string> paths;
    const int found = root.findChild(section);
    // A world without the section simply has no libraries to load.
    if (found < 0) return paths;
    const Ptr<Xml> list = root.getChild(found);
    for (int i = 0; i < list->getNumChildren(); ++i)
        if (std::string(list->getChild(i)->getName()) == "library")
            paths.push_back(list->getChild(i)->getData());
    return paths;
}

// The first player of the subtree, depth first.
Ptr<Player> firstPlayer(const Ptr<Node>& node) {
    // The node itself is tested before its children, so a player wins over players below it.
    if (node->isPlayer()) return Player::cast(node);
    for (int i = 0; i < node->getNumChildren(); ++i)
        if (Ptr<Player> found = firstPlayer(node->getChild(i))) return found;
    return {};
}

// A world whose file holds no player gets a spectator of its own.
void addDefaultPlayer() {
    const Ptr<PlayerSpectator> player = PlayerSpectator::create();
    player->setName("default_player");
    player->release();
    Game::get()->setPlayer(player);
}

// Shared by setUnnamedStartup, which writes it, and readWorldFile, which compares it with the name
// to load. Empty means that no such name is waiting.
std::string& unnamedStartup() {
    static std::string name;
    return name;
}

bool readWorldFile(const std::string& name) {
    renderSettings() = RenderSettings();
    const std::string path = resolveExisting((name + ".world").c_str());
    std::error_code error;
    const bool unnamed = !unnamedStartup().empty() && name == unnamedStartup();
    // Cleared whatever the name was: only the first read after setUnnamedStartup can get the
    // milder message.
    unnamedStartup().clear();
    if (!std::filesystem::exists(path, error)) {
        if (unnamed)
            Log::message("World::load(): no \"%s\", the startup world is empty", path.c_str());
        else
            Log::warning("World::load(): \"%s\" is missing, the world is empty", path.c_str());
        return false;
    }
    const Ptr<Xml> root = Xml::create();
    if (!root->load(path.c_str())) return false;
    if (std::string(root->getName()) != "world") {
        Log::error("World::load(): \"%s\" is no world file", path.c_str());
        return false;
    }
    // Both kinds of library are loaded before the first node is read, wherever their sections
    // stand in the file.
    for (const std::string& library : libraries(*root, "materials"))
        Materials::get()->loadMaterial(library.c_str());
    for (const std::string& library : libraries(*root, "properties"))
        Properties::get()->loadProperties(library.c_str());
    const NodeLoad load(path.c_str());
    std::vector<Ptr<Node>> nodes;
    for (int i = 0; i < root->getNumChildren(); ++i) {
        const Ptr<Xml> child = root->getChild(i);
        if (std::string(child->getName()) == "script") {
            if (std::string(child->getArg("builtin")) == "weather")
                setWeatherScript(true);
            else
                Log::warning("World::load(): only the built-in \"weather\" script runs");
        }
        if (std::string(child->getName()) == "render") readRenderSettings(*child, renderSettings());
        if (std::string(child->getName()) != "node") continue;
        const Ptr<Node> node = NodeFileAccess::read(*child, 0);
        // A node that can't be read is skipped, and the rest of the world still loads.
        if (!node) continue;
        node->release();
        Editor::get()->addNode(node, 1);
        // In file order, the first top-level node with a player in its subtree decides; once a
        // player is set, later nodes aren't searched.
        if (!Game::get()->getPlayer()) Game::get()->setPlayer(firstPlayer(node));
        nodes.push_back(node);
    }
    return NodeLoad::finish(true, nodes);
}

}  // namespace

void WorldLoader::setUnnamedStartup(const std::string& name) {
    unnamedStartup() = name;
}

std::string WorldLoader::takePending() {
    World& world = *World::get();
    if (!world.loadPending_) return "";
    // Only the flag is cleared, and that is enough: a second call returns "" while pending_ still
    // holds the old text.
    world.loadPending_ = false;
    return world.pending_;
}

void WorldLoader::unload() {
    World& world = *World::get();
    Editor::get()->clear();
    std::vector<World::KeptNode> doomed;
    // The list is swapped out and each keptIndex_ set to -1 before anything is destroyed, so that
    // code run by a destruction finds no index into a list that is going away.
    doomed.swap(world.kept_);
    for (World::KeptNode& kept : doomed) kept.node->keptIndex_ = -1;
    // Parents were handed over after their children: going first, they leave
    // the children nothing to detach from.
    for (auto kept = doomed.rbegin(); kept != doomed.rend(); ++kept) kept->handle.destroy();
    world.loaded_ = false;
    Game::get()->setPlayer({});
    setWeatherScript(false);
}

bool WorldLoader::load(const std::string& name) {
    World& world = *World::get();
    world.name_ = name;
    // Name and flag stay set when the read fails: a missing file still counts as a loaded world,
    // an empty one.
    world.loaded_ = true;
    const bool read = readWorldFile(name);
    if (!Game::get()->getPlayer()) addDefaultPlayer();
    return read;
}

}  // namespace detail
}  // namespace Unigine
