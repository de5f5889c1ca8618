#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace Terrix {

// A view controller that keeps the simplified-mode conversions of BIM
// projects (the BIM import controller) and hears their results from
// "ZKGConvertMgr": state 2 with the glTF files of each project-data model by
// its GUID, or 3 with none.
class IZkgConvertResult {
public:
    virtual ~IZkgConvertResult() = default;
    virtual void setConvertResult(const QString& compID, const QMap<QString, QStringList>& result, int state) = 0;
};

}  // namespace Terrix
