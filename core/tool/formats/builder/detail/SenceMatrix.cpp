/*
 * Moves sixteen matrix elements between the column-major float arrays of the scene model and the
 * geometry library's transforms. Both directions swap the index order, so row 0, column 3 is
 * element 12 of the scene array and element 3 of the row-ordered one.
 */
#include "core/tool/formats/builder/detail/SenceMatrix.h"

#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartTool::detail {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

CZKIMTransf SceneMatrixToTransf(const ygltf::SceneMatrix& matrix)
{
    double rows[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[4 * row + column] = matrix[4 * column + row];
    CZKIMTransf transf;
    transf.SetCADMatrixData(rows);
    return transf;
}

ygltf::SceneMatrix TransfToSceneMatrix(const CZKIMTransf& transf)
{
    const CZKIMMatrix4 matrix = CZKIMMatrix4::Cast(transf);
    ygltf::SceneMatrix out{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[4 * column + row] = static_cast<float>(matrix[row][column]);
    return out;
}

}  // namespace ZKSmartTool::detail
