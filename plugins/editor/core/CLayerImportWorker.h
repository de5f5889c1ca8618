#pragma once

#include <string>
#include <vector>

#include "framework/kernel/ProjectTasks.h"

namespace ZKSmartDB {
class IZKDBComp;
class IZKDBProj;
}  // namespace ZKSmartDB

namespace Terrix {

// The work of a task of the project that adds layers to it, one per address
// in order; it stops between layers when the task is cancelled. A layer call
// that throws ends the run. The result's value is the GUID texts of the
// components made (a QStringList), also when some layers failed; its reason
// names each layer left out and why.
class CLayerImportWorker {
public:
    virtual ~CLayerImportWorker() = default;
    QORA::TaskResult Run(ZKSmartDB::IZKDBProj& project, const std::vector<std::wstring>& addresses,
                         QORA::TaskControl& control) const;

protected:
    virtual ZKSmartDB::IZKDBComp* AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) const = 0;
    // The start of the log line of a layer call that threw.
    virtual const char* ErrorText() const = 0;
};

// Oblique photography: 3D Tiles tilesets.
class CQxsyImportWorker : public CLayerImportWorker {
protected:
    ZKSmartDB::IZKDBComp* AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) const override;
    const char* ErrorText() const override { return "CQxsyImportWorker::run ImportQxsy error: "; }
};

// I3S scene layers, their coordinates taken as they are.
class CI3SImportWorker : public CLayerImportWorker {
protected:
    ZKSmartDB::IZKDBComp* AddLayer(ZKSmartDB::IZKDBProj& project, const std::wstring& address) const override;
    const char* ErrorText() const override { return "CI3SImportWorker::run ImportI3sLayer error: "; }
};

}  // namespace Terrix
