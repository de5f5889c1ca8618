#pragma once

// The floor information of the BIM project being matched, as the floor
// matching reads it and stores its result; each plug-in answers it from its
// own floor-information manager.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "framework/bizshared/CFloorInfo.h"

namespace BIZSHARED {
namespace FLOORINFO {

class IFloorMatchSource {
public:
    virtual ~IFloorMatchSource() = default;
    virtual QList<TCustomFloorName> GetMatchedFloorInfo() = 0;
    // The matched floors followed by the real floors no matched floor claims.
    virtual QList<TCustomFloorName> GetAllFloorInfo() = 0;
    virtual QList<TCustomFloorName> GetDefaultFloorInfo() = 0;
    // Model project GUID text to its real floor names in floor order.
    virtual QMap<QString, QStringList> GetAllFloorOrderInfo() = 0;
    virtual void SetMatchedFloorInfo(const QList<TCustomFloorName>& floors) = 0;
};

}  // namespace FLOORINFO
}  // namespace BIZSHARED
