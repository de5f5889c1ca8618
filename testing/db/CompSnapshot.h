/*
 * Turns the state of a component into text, so that two components can be compared as strings.
 */
#pragma once

#include <sstream>
#include <string>

#include "core/db/model/CZKDBComp.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::testing {

// Every value the component keeps from its row, doubles to the bit.
inline std::string CompSnapshot(CZKDBComp& comp)
{
    ZKSmartTool::CZKTLJson row;
    comp.SaveInfo(row);
    std::ostringstream out;
    // From here on doubles are written in hexadecimal, so values that differ in their last bit
    // also differ in the text.
    out << CZKTLStrTool::CvtWStrToUtf8(row.Serialize()) << std::hexfloat;
    ZKSmartPyramid::SZKTLBorderInfo border;
    if (comp.GetLocalBorderInfo(border)) {
        out << " border " << border.height << ' ' << border.bottom;
        for (const auto& point : border.border)
            out << ' ' << point.GetX() << ' ' << point.GetY() << ' ' << point.GetZ();
    }
    for (const auto& transf : {comp.GetGroupTransf(), comp.GetPatchTransf()}) {
        // The local copy keeps the matrix values alive while the loop reads through the pointer.
        const auto data = transf.GetCADMatrixData();
        for (int k = 0; k < 16; ++k)
            out << ' ' << data.data()[k];
    }
    out << " patch " << comp.HasPatchTransf() << " index " << comp.GetIndex();
    return out.str();
}

}  // namespace ZKSmartDB::testing
