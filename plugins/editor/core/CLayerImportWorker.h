#pragma once

#include <QStringList>
#include <QThread>

#include <string>
#include <vector>

namespace ZKSmartDB {
class IZKDBComp;
class IZKDBProj;
}  // namespace ZKSmartDB

namespace Terrix {

// One run on a thread of its own that adds layers, one per address in
// order, to a project; destroys itself after the run. sigSyncStart when the
// run begins with addresses, sigSyncEnd with the GUID texts of the
// components made. A layer call that throws ends the run.
class CLayerImportWorker : public QThread {
    Q_OBJECT

public:
    // The project may be null: nothing is added.
    CLayerImportWorker(ZKSmartDB::IZKDBProj* project, const std::vector<std::wstring>& addresses);

signals:
    void sigSyncStart();
    void sigSyncEnd(QStringList compGuid);

protected:
    void run() override;
    virtual ZKSmartDB::IZKDBComp* AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) = 0;
    // The start of the log line of a layer call that threw.
    virtual const char* ErrorText() const = 0;

private:
    ZKSmartDB::IZKDBProj* m_project;
    std::vector<std::wstring> m_addresses;
};

// Oblique photography: 3D Tiles tilesets.
class CQxsyImportWorker : public CLayerImportWorker {
    Q_OBJECT

public:
    using CLayerImportWorker::CLayerImportWorker;

protected:
    ZKSmartDB::IZKDBComp* AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) override;
    const char* ErrorText() const override { return "CQxsyImportWorker::run ImportQxsy error: "; }
};

// I3S scene layers, their coordinates taken as they are.
class CI3SImportWorker : public CLayerImportWorker {
    Q_OBJECT

public:
    using CLayerImportWorker::CLayerImportWorker;

protected:
    ZKSmartDB::IZKDBComp* AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) override;
    const char* ErrorText() const override { return "CI3SImportWorker::run ImportI3sLayer error: "; }
};

}  // namespace Terrix
