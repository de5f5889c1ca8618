#pragma once

// A flat white 10 x 10 quad at the world origin drawn with the "vir_line"
// material, to check that material and the dynamic-mesh path without model
// data. The first Show makes the quad and its material; later calls refill
// that same quad.
#include <memory>

#include "core/engine/wrap/dynamic/CZKUNDynamicMesh.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

class IZKUNEarth;
class IZKUNSceneManager;

class CZKUNVirLine {
public:
    // Either may be null: Show then makes no material, Hide does nothing.
    CZKUNVirLine(IZKUNSceneManager* sceneMgr, IZKUNEarth* earth);

    void Show();
    // Switches the sky to mode 0; the quad stays.
    void Hide();

private:
    void BuildQuad();

    IZKUNSceneManager* m_sceneMgr;
    IZKUNEarth* m_earth;
    ZKSmartFormat::SZKFTGuid m_name;
    std::unique_ptr<CZKUNDynamicMesh> m_quad;
};

}  // namespace ZKSmartUnigine
