/*
 * Converts points between geographic degrees and a project's plane. Both directions take the lock
 * and ask made() for the projection, which is built on the first call; a failure is remembered
 * like a success, so later calls return the same error text without another try until Reset.
 */
#include "core/db/project/CZKDBProjection.h"

#include "core/tool/gis/CZKTLProj4Wrapper.h"
#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

constexpr const char* kGeographicDegrees = "+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs";

}  // namespace

CZKDBProjection::CZKDBProjection(std::function<std::wstring()> definition) : m_definition(std::move(definition)) {}

// Defined here, where CZKTLProj4Wrapper is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CZKDBProjection::~CZKDBProjection() = default;

const ZKSmartTool::CZKTLProj4Wrapper* CZKDBProjection::made(std::wstring& error)
{
    if (!m_tried) {
        m_tried = true;
        // Runs under m_projectionMutex, which is not recursive, so the definition function must
        // not call back into this object.
        const std::wstring definition = m_definition();
        auto projection = std::make_unique<ZKSmartTool::CZKTLProj4Wrapper>();
        std::string unloaded;
        if (projection->Init(kGeographicDegrees, CZKTLStrTool::CvtWStrToUtf8(definition).c_str()))
            m_projection = std::move(projection);
        else if (!ZKSmartTool::GdalLibrary(unloaded))
            m_failure = CZKTLStrTool::CvtUtf8ToWStr("PROJ cannot be loaded: " + unloaded);
        else
            m_failure = L"PROJ makes no projection of the definition \"" + definition + L"\"";
    }
    if (!m_projection)
        error = m_failure;
    return m_projection.get();
}

std::optional<CZKDBProjection::CZKIMPosition> CZKDBProjection::ToPlane(const CZKIMPosition& geo, std::wstring& error)
{
    std::lock_guard<std::mutex> lock(m_projectionMutex);
    const ZKSmartTool::CZKTLProj4Wrapper* projection = made(error);
    if (!projection)
        return std::nullopt;
    // Still under the lock, since Reset would destroy the projection behind this pointer.
    return projection->TranformPt(geo);
}

std::optional<CZKDBProjection::CZKIMPosition> CZKDBProjection::ToGeo(const CZKIMPosition& plane, std::wstring& error)
{
    std::lock_guard<std::mutex> lock(m_projectionMutex);
    const ZKSmartTool::CZKTLProj4Wrapper* projection = made(error);
    if (!projection)
        return std::nullopt;
    return projection->InverseTranformPt(plane);
}

void CZKDBProjection::Reset()
{
    std::lock_guard<std::mutex> lock(m_projectionMutex);
    m_tried = false;
    m_projection.reset();
    m_failure.clear();
}

}  // namespace ZKSmartDB
