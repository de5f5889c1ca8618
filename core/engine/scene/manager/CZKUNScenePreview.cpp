/*
 * Renders a top-down preview image of chosen graph nodes by moving them for a moment under one
 * temporary dummy node, which is what the render call draws. CZKUNNodePlaces records parents and
 * sibling order before the move and undoes it afterwards. The order is fixed: remember, reparent,
 * render, restore.
 */
#include <vector>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/wrap/util/TopViewCamera.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/App.h"
#include "platform/engine/Render.h"

using Unigine::Node;
using Unigine::Ptr;

namespace ZKSmartUnigine {

namespace {

// Where the previewed nodes came from: each parent with its children in
// order, and the nodes that had no parent.
class CZKUNNodePlaces {
public:
    // Keeps the parent's whole child list, because Restore needs the siblings to rebuild the
    // order. A second node of the same parent finds that family and adds nothing.
    void Remember(const Ptr<Node>& node) {
        const Ptr<Node> parent = node->getParent();
        if (!parent) {
            m_roots.push_back(node);
            return;
        }
        for (const Family& family : m_families)
            if (family.parent == parent) return;
        Family family{parent, {}};
        for (int i = 0; i < parent->getNumChildren(); ++i) family.children.push_back(parent->getChild(i));
        m_families.push_back(std::move(family));
    }

    // Re-adding every child in its old order puts the moved ones back in place.
    void Restore() const {
        // Roots are detached explicitly: no family lists them, so they would stay under the dummy.
        for (const Ptr<Node>& root : m_roots)
            if (root) root->setParent(Ptr<Node>());
        for (const Family& family : m_families) {
            if (!family.parent) continue;
            for (const Ptr<Node>& child : family.children)
                if (child) family.parent->addChild(child);
        }
    }

private:
    struct Family {
        Ptr<Node> parent;
        std::vector<Ptr<Node>> children;
    };
    std::vector<Family> m_families;
    std::vector<Ptr<Node>> m_roots;
};

}  // namespace

bool CZKUNSceneManager::RenderPreview(const std::vector<CZKUNGraph>& graphs,
                                      const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box, int width,
                                      int height, CZKUNImage& image, bool renderFirst) {
    std::vector<Ptr<Node>> nodes;
    for (const CZKUNGraph& graph : graphs)
        if (graph.IsValid()) nodes.push_back(graph.GetNode());
    CZKUNNodePlaces places;
    // Every place is recorded before the first move; otherwise a node listed twice would be
    // remembered the second time with the dummy as its parent.
    for (const Ptr<Node>& node : nodes) places.Remember(node);

    const Ptr<Node> dummy = Unigine::NodeDummy::create();
    for (const Ptr<Node>& node : nodes) dummy->addChild(node);
    const Ptr<Unigine::Camera> camera = CreateTopViewCamera(CvtBoundingBoxToWorldBoundBox(box));
    Ptr<Unigine::Image> result = Unigine::Image::create();
    result->create2D(width, height, Unigine::Image::FORMAT_RGBA8);
    if (Unigine::App* app = Unigine::App::get()) {
        app->update();
        if (renderFirst) app->render();
    }
    const bool rendered = Unigine::Render::get()->renderNodeImage2D(camera, dummy, result, width, height, 0, 0, 0) == 1;
    // Runs whether or not the render succeeded; an early return above it would leave the nodes
    // under the dummy. The image is handed over in both cases, and the return value tells them
    // apart.
    places.Restore();
    image.SetImage(result);
    return rendered;
}

}  // namespace ZKSmartUnigine
