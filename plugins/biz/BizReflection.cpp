// The names the plug-in offers in the kernel's reflection registry, there
// from the library's load to its unload.
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/CCreate3DModelJob.h"
#include "plugins/biz/CameraCommands.h"
#include "plugins/biz/CompMementos.h"
#include "plugins/biz/ContentCommands.h"
#include "plugins/biz/FrameCommands.h"
#include "plugins/biz/ProjectCommands.h"

namespace BIZHUB {

namespace {

using QORA::CReflectObject;
using QORA::IReflectObject;

// Each factory ties a class to the string it is registered under. These objects have static
// storage in an unnamed namespace: they are built in the order written, destroyed in reverse, and
// cannot be named from another file. A definition alone does not take part in the registration
// below; the factory's address must also stand in bizFactories.
CReflectObject<CMinszCommand> minszFactory(QStringLiteral("MINSZFRAME"));
CReflectObject<CMaxszCommand> maxszFactory(QStringLiteral("MAXSZFRAME"));
CReflectObject<CCloseCommand> closeFactory(QStringLiteral("CLOSEFRAME"));
CReflectObject<CActiveCommand> activeFactory(QStringLiteral("ACTIVEFRAME"));
CReflectObject<COpenProjectCommand> openProjectFactory(QStringLiteral("OPENPROJECT"));
CReflectObject<COpenSubProjByCompCommand> openSubProjectFactory(QStringLiteral("OPENSUBPROJECTBYCOMP"));
CReflectObject<CClearProjectCommand> clearProjectFactory(QStringLiteral("CLEARPROJECT"));
CReflectObject<CClearSubProjectByCompCommand> clearSubProjectFactory(QStringLiteral("CLEARSUBPROJECTBYCOMP"));
CReflectObject<CCloseProjectCommand> closeProjectFactory(QStringLiteral("CLOSEPROJECT"));
// The string is mixed case here while its neighbours are upper case. It is registered exactly as
// spelled, so changing the case changes the registered name.
CReflectObject<CCloseSubProjectByCompCommand> closeSubProjectFactory(QStringLiteral("CloseSubProjectByComp"));
CReflectObject<CCreateSubProjectCommand> createSubProjectFactory(QStringLiteral("CREATESUBPROJECT"));
CReflectObject<CFlyToCompCommand> flyToCompFactory(QStringLiteral("FLYTOCOMP"));
CReflectObject<CMoveToCompCommand> moveToCompFactory(QStringLiteral("MOVETOCOMP"));
CReflectObject<CFlyToProjCommand> flyToProjFactory(QStringLiteral("FLYTOPROJ"));
CReflectObject<CMoveToProjCommand> moveToProjFactory(QStringLiteral("MOVETOPROJ"));
CReflectObject<CFlyToVxmProjCenterCommand> flyToVxmFactory(QStringLiteral("FLYTOVXMPROJCENTER"));
CReflectObject<CMoveToVxmScreenViewportCommand> moveToVxmFactory(QStringLiteral("MOVETOVXMSCREENVIEWPORT"));
CReflectObject<CCoverCompColor> coverCompColorFactory(QStringLiteral("COVERCOMPCOLOR"));
CReflectObject<CCoverBimCompColor> coverBimCompColorFactory(QStringLiteral("COVERBIMCOMPCOLOR"));
CReflectObject<COpenResCommand> openResFactory(QStringLiteral("OPENIGINERES"));
CReflectObject<CImportFbxCommand> importFbxFactory(QStringLiteral("IMPORTFBX"));
CReflectObject<CImportOsmCommand> importOsmFactory(QStringLiteral("IMPORTOSM"));
CReflectObject<CSetManTypeCommand> setManTypeFactory(QStringLiteral("SETMANTYPE"));
CReflectObject<CRePositionCommand> repositionFactory(QStringLiteral("REPOSITION"));
CReflectObject<CSetProjTransfCommand> setProjTransfFactory(QStringLiteral("SETPROJTRANSF"));
CReflectObject<CImpZKGCommand> impZkgFactory(QStringLiteral("IMPZKG"));
CReflectObject<CCreateWaterCommand> createWaterFactory(QStringLiteral("CreateWater"));
CReflectObject<CCreateTreeCommand> createTreeFactory(QStringLiteral("CreateTree"));
CReflectObject<CCreateMaskCommand> createMaskFactory(QStringLiteral("CreateMask"));
CReflectObject<CAddReceiver> addReceiverFactory(QStringLiteral("ADDRECEIVER"));
CReflectObject<CDeleteReceiver> deleteReceiverFactory(QStringLiteral("DELETERECEIVER"));
CReflectObject<CTransformReceiver> transformReceiverFactory(QStringLiteral("TRANSFORMRECEIVER"));
// The last factory of the list. A new one belongs above bizRegistration, because objects of one
// source file are built in the order of their definitions and the registration must find it
// complete.
CReflectObject<CCreate3DModelJob> create3DModelFactory(QStringLiteral("Create3DModelJob"));

// Holds addresses, not copies, so the factories must outlive each use of the table. Both loops of
// BizRegistration walk it, which keeps what is registered and what is unregistered the same set.
IReflectObject* const bizFactories[] = {
    &minszFactory,
    &maxszFactory,
    &closeFactory,
    &activeFactory,
    &openProjectFactory,
    &openSubProjectFactory,
    &clearProjectFactory,
    &clearSubProjectFactory,
    &closeProjectFactory,
    &closeSubProjectFactory,
    &createSubProjectFactory,
    &flyToCompFactory,
    &moveToCompFactory,
    &flyToProjFactory,
    &moveToProjFactory,
    &flyToVxmFactory,
    &moveToVxmFactory,
    &coverCompColorFactory,
    &coverBimCompColorFactory,
    &openResFactory,
    &importFbxFactory,
    &importOsmFactory,
    &setManTypeFactory,
    &repositionFactory,
    &setProjTransfFactory,
    &impZkgFactory,
    &createWaterFactory,
    &createTreeFactory,
    &createMaskFactory,
    &addReceiverFactory,
    &deleteReceiverFactory,
    &transformReceiverFactory,
    &create3DModelFactory,
};

// Ties the registration to the lifetime of one object: building it enters the factories,
// destroying it takes them out again. A second instance would register the whole table twice.
struct BizRegistration {
    BizRegistration() {
        // The arguments 1 and 0 are the same as in the destructor; change them in both places
        // together, so that each removal matches its entry.
        for (IReflectObject* factory : bizFactories) QORA::RegisterReflectObject(factory, 1, 0);
    }
    // Runs while the factories still exist, since static objects go in reverse order of
    // construction. The registry is thus told of the removal before the pointers it was given
    // become invalid.
    ~BizRegistration() {
        for (IReflectObject* factory : bizFactories) QORA::UnRegisterReflectObject(factory, 1, 0);
    }
};

// After the factories, so that it goes before them.
BizRegistration bizRegistration;

}  // namespace

}  // namespace BIZHUB
