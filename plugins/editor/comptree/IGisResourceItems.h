#pragma once

#include <QStringList>

namespace Terrix {

// The view controller of the GIS resource tree as the resource imports see
// it: adds one row per known component under the node of its kind
// ("Type_Tile", "Type_Qxsy", "Type_I3s").
class IGisResourceItems {
public:
    virtual ~IGisResourceItems() = default;
    virtual void addTileItems(const QStringList& compGuids) = 0;
    virtual void addQxsyItems(const QStringList& compGuids) = 0;
    virtual void addI3sItems(const QStringList& compGuids) = 0;
};

}  // namespace Terrix
