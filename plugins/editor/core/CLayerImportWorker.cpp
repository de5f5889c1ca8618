#include "plugins/editor/core/CLayerImportWorker.h"

#include <QDebug>

#include <exception>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"

namespace Terrix {

CLayerImportWorker::CLayerImportWorker(ZKSmartDB::IZKDBProj* project, const std::vector<std::wstring>& addresses)
    : m_project(project), m_addresses(addresses) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void CLayerImportWorker::run() {
    if (!m_addresses.empty()) emit sigSyncStart();
    QStringList made;
    if (m_project) {
        try {
            for (const std::wstring& address : m_addresses)
                if (ZKSmartDB::IZKDBComp* comp = AddLayer(*m_project, address))
                    made.append(QString::fromStdWString(comp->GetGuid().GetText()));
        } catch (const std::exception& failure) {
            qDebug().noquote() << ErrorText() << failure.what();
        }
    }
    emit sigSyncEnd(made);
}

ZKSmartDB::IZKDBComp* CQxsyImportWorker::AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) {
    return project.Add3DTiles(address, false);
}

ZKSmartDB::IZKDBComp* CI3SImportWorker::AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) {
    return project.AddI3sLayer(address, false, true);
}

}  // namespace Terrix
