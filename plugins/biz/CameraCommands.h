#pragma once

#include "framework/kernel/ICommand.h"

namespace BIZHUB {

// Camera commands: the camera goes to a component or a project, framed by
// the current project (the main project while a sub-project is current). A
// saved position "Pa_CSPosition" wins over a given "positioning", which wins
// over a computed viewpoint. False when a manager, the project or the
// component is missing.

// "FLYTOCOMP": flies to the component, then selects it.
class CFlyToCompCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "MOVETOCOMP": moves to the component, then selects it unless it is a layer.
class CMoveToCompCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "FLYTOPROJ"
class CFlyToProjCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "MOVETOPROJ": framed by the main project always.
class CMoveToProjCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "FLYTOVXMPROJCENTER": flies to the middle of the project's BIM resource box.
class CFlyToVxmProjCenterCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "MOVETOVXMSCREENVIEWPORT": frames the project's BIM resource box in the view.
class CMoveToVxmScreenViewportCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

}  // namespace BIZHUB
