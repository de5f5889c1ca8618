#pragma once

// The PROJ projection of a project's "proj4" definition between geographic
// degrees and its plane, made from the definition on first use and shared
// between threads under its lock; Reset makes the next use read the
// definition again. A definition PROJ refuses gives no points until then.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {
class CZKTLProj4Wrapper;
}

namespace ZKSmartDB {

class CZKDBProjection
{
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    explicit CZKDBProjection(std::function<std::wstring()> definition);
    ~CZKDBProjection();
    CZKDBProjection(const CZKDBProjection&) = delete;
    CZKDBProjection& operator=(const CZKDBProjection&) = delete;

    // Empty, with the reason in error, when the projection cannot be made.
    std::optional<CZKIMPosition> ToPlane(const CZKIMPosition& geo, std::wstring& error);
    std::optional<CZKIMPosition> ToGeo(const CZKIMPosition& plane, std::wstring& error);
    void Reset();

private:
    // The projection, made when it was not tried since the last Reset; null,
    // with the reason in error, when PROJ refused it. Under the lock.
    const ZKSmartTool::CZKTLProj4Wrapper* made(std::wstring& error);

    std::function<std::wstring()> m_definition;
    std::mutex m_projectionMutex;
    bool m_tried = false;
    std::unique_ptr<ZKSmartTool::CZKTLProj4Wrapper> m_projection;
    std::wstring m_failure;
};

}  // namespace ZKSmartDB
