#pragma once

#include "framework/kernel/ICommand.h"

namespace BIZHUB {

// Project commands: each passes its GUID text to the project proxy and
// answers the proxy's result; false without the proxy.

// "OPENPROJECT": opens the project as the main project.
class COpenProjectCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "OPENSUBPROJECTBYCOMP": opens the sub-project bound to the component.
class COpenSubProjByCompCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "CLEARPROJECT"
class CClearProjectCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "CLEARSUBPROJECTBYCOMP"
class CClearSubProjectByCompCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "CLOSEPROJECT"
class CCloseProjectCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "CloseSubProjectByComp"
class CCloseSubProjectByCompCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "CREATESUBPROJECT": JSON "compID", "projID"; creates the project "projID"
// of type "SUBCIM" at the component's transform and binds the component (and
// the children of a simplified-model component) to it.
class CCreateSubProjectCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

}  // namespace BIZHUB
