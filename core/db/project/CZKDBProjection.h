#pragma once

// The PROJ projection of a project's "proj4" definition between geographic
// degrees and its plane, made from the definition on first use and shared
// between threads under its lock; Reset makes the next use read the
// definition again.
#include <functional>
#include <memory>
#include <mutex>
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

    CZKIMPosition ToPlane(const CZKIMPosition& geo);
    CZKIMPosition ToGeo(const CZKIMPosition& plane);
    void Reset();

private:
    // The projection, made when there is none; under the lock.
    ZKSmartTool::CZKTLProj4Wrapper& made();

    std::function<std::wstring()> m_definition;
    std::mutex m_projectionMutex;
    std::unique_ptr<ZKSmartTool::CZKTLProj4Wrapper> m_projection;
};

}  // namespace ZKSmartDB
