#pragma once

#include <list>
#include <utility>

#include "plugins/biz/ISceneManipulatorMgr.h"

namespace BIZHUB {

// The default gizmo process: the gizmo at the centre of the selection, each
// drag step applied to the selected components and their groups, and the
// whole drag recorded as one undo step of "BIZUNDOREDOMGR" when it ends.
class CCompManipulatorProcess : public IManipulatorProcess {
public:
    CZKIMTransf GetTransform(const std::set<std::wstring>& ids) override;
    void OnTransforming(bool first, CZKIMTransf delta) override;
    void OnTransformEnd(CZKIMTransf delta) override;
    // Not for components of model, 3D Tiles or DWG projects, nor of tile kinds.
    bool CanManipulate() override;

private:
    // The transforms of the dragged components when the drag began.
    std::list<std::pair<std::wstring, CZKIMTransf>> m_before;
};

}  // namespace BIZHUB
