#pragma once

#include "framework/kernel/ICommand.h"

namespace BIZHUB {

// Commands on the business main window; without the window they do nothing.
// Each ignores its parameter and answers true.

// "MINSZFRAME"
class CMinszCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "MAXSZFRAME": maximises, or restores a maximised window.
class CMaxszCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "CLOSEFRAME": ends the kernel's worker threads first, then closes the window.
class CCloseCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

// "ACTIVEFRAME"
class CActiveCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override;
};

}  // namespace BIZHUB
