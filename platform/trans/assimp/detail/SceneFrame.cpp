#include "platform/trans/assimp/detail/SceneFrame.h"

#include <assimp/scene.h>

namespace ZKSmartTrans {
namespace detail {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::TSMatrixData;

constexpr double kMillimetresPerMetre = 1000.0;

// A scene axis (0 = X, 1 = Y, 2 = Z) with its sign.
struct SignedAxis
{
    int axis = 0;
    int sign = 1;
};

// The right, front and up axes of the scene.
struct SceneAxes
{
    SignedAxis right{0, 1};
    SignedAxis front{2, 1};
    SignedAxis up{1, 1};
};

bool readAxis(const aiMetadata& metadata, const char* axisKey, const char* signKey, SignedAxis& axis)
{
    std::int32_t index = 0;
    std::int32_t sign = 0;
    if (!metadata.Get(axisKey, index) || !metadata.Get(signKey, sign))
        return false;
    if (index < 0 || index > 2 || (sign != 1 && sign != -1))
        return false;
    axis = SignedAxis{index, sign};
    return true;
}

// The declared axes when all three are present and distinct, else Assimp's Y up.
SceneAxes sceneAxes(const aiScene& scene)
{
    SceneAxes declared;
    if (scene.mMetaData == nullptr)
        return SceneAxes();
    const aiMetadata& metadata = *scene.mMetaData;
    if (!readAxis(metadata, "UpAxis", "UpAxisSign", declared.up) ||
        !readAxis(metadata, "FrontAxis", "FrontAxisSign", declared.front) ||
        !readAxis(metadata, "CoordAxis", "CoordAxisSign", declared.right))
        return SceneAxes();
    const int a = declared.right.axis;
    const int b = declared.front.axis;
    const int c = declared.up.axis;
    if (a == b || b == c || a == c)
        return SceneAxes();
    return declared;
}

}  // namespace

CZKIMTransf SceneFrame(const aiScene& scene, double metresPerUnit)
{
    const SceneAxes axes = sceneAxes(scene);
    const double scale = metresPerUnit * kMillimetresPerMetre;
    // Native x is the right axis, native y the back (minus front), native z the up axis.
    TSMatrixData data;
    const SignedAxis rows[3] = {axes.right, {axes.front.axis, -axes.front.sign}, axes.up};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            data[row][column] = column == rows[row].axis ? rows[row].sign * scale : 0.0;
    CZKIMTransf frame;
    frame.SetCADMatrixData(data);
    return frame;
}

}  // namespace detail
}  // namespace ZKSmartTrans
