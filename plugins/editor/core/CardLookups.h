#pragma once

#include <QString>

namespace ZKSmartDB {
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB
namespace ZKSmartUnigine {
class IZKUNContext;
class IZKUNEngineMgr;
}  // namespace ZKSmartUnigine
namespace BIZHUB {
class IProjectProxyMgr;
namespace FLOORINFO {
class IFloorInfoMgr;
}
}  // namespace BIZHUB

// What the floor and card controllers look up at every use; null when missing.
namespace Terrix {

BIZHUB::IProjectProxyMgr* FindProjectProxy();
BIZHUB::FLOORINFO::IFloorInfoMgr* FindFloorInfoMgr();
// The model database's project manager.
ZKSmartDB::IZKDBProjMgr* FindDbProjMgr();
// The open project of the GUID text, opened when it is not open yet.
ZKSmartDB::IZKDBProj* OpenDbProject(const QString& guid);
// The data-store project of the top, or of the bottom, of the proxy's stack.
ZKSmartDB::IZKDBProj* CurrentDbProject();
ZKSmartDB::IZKDBProj* MainDbProject();
// The engine context of the model database's draw manager, and its engine manager.
ZKSmartUnigine::IZKUNContext* FindDrawContext();
ZKSmartUnigine::IZKUNEngineMgr* FindEngineMgr();

}  // namespace Terrix
