#pragma once

#include <QString>

namespace VXMConvertCommon {

// One queued conversion of the conversion manager.
struct ConvertItem
{
    enum Kind { Vxm = 0, Dwg = 1, FBX = 2 };

    // The caller's identifier, also the converter's session name.
    QString uid;
    QString file;
    // Project data only: 0 plain model, other values level model, 3 with performance first.
    int nConvertType = 0;
    int kind = Vxm;
};

}  // namespace VXMConvertCommon
