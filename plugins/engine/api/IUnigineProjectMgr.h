#pragma once

#include <QSharedPointer>
#include <QString>

#include "plugins/engine/api/IServerProjectModel.h"

namespace QORA {
namespace UNIGINE {

// The registry name of the engine scene plug-in's project manager.
inline const char* const kProjectMgrName = "NWUNIGINEPROJECT_MGR";

// The opened projects of the engine scene plug-in, one record per project GUID.
class IUnigineProjectMgr {
public:
    // The record of guid, or null; with open, the project is opened first when it has none.
    virtual void GetProjectRecord(QSharedPointer<IServerProjectModel>& out, const QString& guid, bool open) = 0;
    virtual ~IUnigineProjectMgr() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
