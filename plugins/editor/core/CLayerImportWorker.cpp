/*
 * Adds a batch of layers to one project. The shared loop hands each address to the subclass's
 * AddLayer, sorts the outcomes into GUID texts and failure lines, and folds both into one task
 * result. The subclasses supply the project call that makes a layer and the prefix for the log.
 */
#include "plugins/editor/core/CLayerImportWorker.h"

#include <QDebug>
#include <QStringList>

#include <exception>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"

namespace Terrix {

QORA::TaskResult CLayerImportWorker::Run(ZKSmartDB::IZKDBProj& project, const std::vector<std::wstring>& addresses,
                                         QORA::TaskControl& control) const {
    QStringList made;
    QStringList failures;
    try {
        for (const std::wstring& address : addresses) {
            if (control.isCancelled()) break;
            // Null means the layer was not made. If A succeeds and B returns null, made holds A's
            // GUID and failures holds "B: " plus the last error.
            if (ZKSmartDB::IZKDBComp* comp = AddLayer(project, address))
                made.append(QString::fromStdWString(comp->GetGuid().GetText()));
            else
                failures.append(QString::fromStdWString(address) + QStringLiteral(": ") +
                                QString::fromStdWString(project.GetProjMgr()->GetLastError()));
        }
    } catch (const std::exception& failure) {
        qDebug().noquote() << ErrorText() << failure.what();
        failures.append(QString::fromUtf8(failure.what()));
    }
    // A cancelled run with no failures still reports success; its value then lists just the layers
    // made before the stop.
    QORA::TaskResult result = failures.isEmpty() ? QORA::TaskResult::success()
                                                 : QORA::TaskResult::failure(failures.join(QLatin1Char('\n')));
    result.value = made;
    return result;
}

ZKSmartDB::IZKDBComp* CQxsyImportWorker::AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) const {
    return project.Add3DTiles(address, false);
}

ZKSmartDB::IZKDBComp* CI3SImportWorker::AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) const {
    return project.AddI3sLayer(address, false, true);
}

}  // namespace Terrix
