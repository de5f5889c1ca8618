#include "core/db/project/CZKDBProjection.h"

#include "core/tool/gis/CZKTLProj4Wrapper.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

constexpr const char* kGeographicDegrees = "+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs";

}  // namespace

CZKDBProjection::CZKDBProjection(std::function<std::wstring()> definition) : m_definition(std::move(definition)) {}

CZKDBProjection::~CZKDBProjection() = default;

ZKSmartTool::CZKTLProj4Wrapper& CZKDBProjection::made()
{
    if (!m_projection) {
        m_projection = std::make_unique<ZKSmartTool::CZKTLProj4Wrapper>();
        m_projection->Init(kGeographicDegrees, CZKTLStrTool::CvtWStrToUtf8(m_definition()).c_str());
    }
    return *m_projection;
}

CZKDBProjection::CZKIMPosition CZKDBProjection::ToPlane(const CZKIMPosition& geo)
{
    std::lock_guard<std::mutex> lock(m_projectionMutex);
    return made().TranformPt(geo);
}

CZKDBProjection::CZKIMPosition CZKDBProjection::ToGeo(const CZKIMPosition& plane)
{
    std::lock_guard<std::mutex> lock(m_projectionMutex);
    return made().InverseTranformPt(plane);
}

void CZKDBProjection::Reset()
{
    std::lock_guard<std::mutex> lock(m_projectionMutex);
    m_projection.reset();
}

}  // namespace ZKSmartDB
