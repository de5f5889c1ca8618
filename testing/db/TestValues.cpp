/*
 * Makes repeatable GUIDs and plain translations for tests.
 */
#include "testing/db/TestValues.h"

#include <cwchar>

namespace ZKSmartDB::testing {

ZKSmartFormat::SZKFTGuid TestGuid(int n)
{
    wchar_t text[40];
    // Zero padding keeps the text at 36 characters for any non-negative number: 7 ends in
    // 000000000007.
    std::swprintf(text, 40, L"0a1b2c3d-0000-4000-8000-%012d", n);
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

ZKIM::GeometryPrimitiveResource::CZKIMTransf Translation(double x, double y, double z)
{
    ZKIM::GeometryPrimitiveResource::TSMatrixData data;
    // The offset goes into the last column of the matrix.
    data[0][3] = x;
    data[1][3] = y;
    data[2][3] = z;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
    transf.SetCADMatrixData(data);
    return transf;
}

}  // namespace ZKSmartDB::testing
