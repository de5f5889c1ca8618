#pragma once

#include "framework/kernel/ICommand.h"

namespace BIZHUB {

// "COVERCOMPCOLOR": JSON "projId", "listId", "color"; colours the listed
// components of the project, an empty or unreadable colour clears them.
class CCoverCompColor : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "COVERBIMCOMPCOLOR": the same among the project's direct children.
class CCoverBimCompColor : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "OPENIGINERES": imports a chosen engine-scene folder into the current project and flies to it.
class COpenResCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "IMPORTFBX": imports a chosen FBX file as a component at the view centre and flies to it;
// true when the component was made.
class CImportFbxCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "SETMANTYPE": "move", "rotate", "scale" or another kind text.
class CSetManTypeCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "REPOSITION": moves the selected components one box diagonal ahead of the camera.
class CRePositionCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "SETPROJTRANSF": gives the component's loaded sub-project the component's transform.
class CSetProjTransfCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "IMPZKG": imports a chosen native model file into the current project.
class CImpZKGCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// Registered names that do nothing and answer true.
class CNoOpCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "CreateWater"
class CCreateWaterCommand : public CNoOpCommand {};
// "CreateTree"
class CCreateTreeCommand : public CNoOpCommand {};
// "CreateMask"
class CCreateMaskCommand : public CNoOpCommand {};
// "IMPORTOSM"
class CImportOsmCommand : public CNoOpCommand {};

}  // namespace BIZHUB
