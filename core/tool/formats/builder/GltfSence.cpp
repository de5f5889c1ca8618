/*
 * Sets up the state shared by the loading and saving methods, above all the two transforms between
 * the native and the glTF frame.
 */
#include "core/tool/formats/builder/CZKTLGltfSence.h"

#include "core/tool/formats/builder/detail/GltfSenceState.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// The normal transform is the inverse transpose of the axis transform and is computed from it, so
// axisTransf must be declared before normalTransf in the state.
SZKTLGltfSenceState::SZKTLGltfSenceState()
    : axisTransf(coordinate_transf(CZKIMPosition::OriginPt, CZKIMVector::XAxis, CZKIMVector::ZAxis).inverse()),
      normalTransf(CZKIMMatrix4::Cast(axisTransf).Inverse().Transpose().ToTransf())
{
}

CZKTLGltfSence::CZKTLGltfSence() : m_state(std::make_unique<SZKTLGltfSenceState>()) {}

CZKTLGltfSence::~CZKTLGltfSence() = default;

bool CZKTLGltfSence::IsBinary() const { return m_state->binary; }

const std::string& CZKTLGltfSence::GetLastError() const { return m_state->lastError; }

}  // namespace ZKSmartTool
