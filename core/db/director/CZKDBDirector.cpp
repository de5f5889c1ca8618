#include "core/db/director/CZKDBDirector.h"

#include <cpprest/uri.h>

#include <mutex>

#include "core/db/import/ProjImporterHooks.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/providers/RegisterProviderKinds.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"

namespace ZKSmartDB {

namespace {

constexpr const wchar_t* kRequestPrefix = L"/v1.0/service";

// The REST layer takes any text it can split into parts; a service address
// also needs a host, and an IPv6 host its closing bracket.
bool hasServiceHost(const std::wstring& address)
{
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(address);
    if (!web::uri::validate(text))
        return false;
    const std::string host = web::uri(text).host();
    return !host.empty() && (host.front() != '[' || host.back() == ']');
}

// Guards the making and freeing of the one director.
std::mutex& directorMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<CZKDBDirector>& director()
{
    // Made after the engine's director and its console, so that at exit the
    // director, whose command manager removes its console commands, goes first.
    static std::unique_ptr<CZKDBDirector> instance = (ZKSmartUnigine::GetIUNDirector(), nullptr);
    return instance;
}

}  // namespace

CZKDBDirector::CZKDBDirector() = default;

CZKDBDirector::~CZKDBDirector() = default;

bool CZKDBDirector::InitProjMgr(const std::wstring& baseUri)
{
    m_projMgr.reset();
    m_lastError.clear();
    auto mgr = std::make_unique<CZKDBProjMgr>();
    if (!baseUri.empty() && (!hasServiceHost(baseUri) || !mgr->GetNetAccess()->AccessUrl(baseUri))) {
        m_lastError = L"the service address \"" + baseUri + L"\" is not an http or https address";
        return false;
    }
    mgr->GetNetAccess()->SetReqPrex(kRequestPrefix);
    m_projMgr = std::move(mgr);
    return true;
}

IZKDBProjMgr* CZKDBDirector::GetProjMgr()
{
    return m_projMgr.get();
}

std::wstring CZKDBDirector::GetLastError() const
{
    return m_lastError;
}

IZKDBDirector* GetIDBDirector()
{
    std::lock_guard<std::mutex> lock(directorMutex());
    if (!director()) {
        auto made = std::make_unique<CZKDBDirector>();
        ZKIM::CZKIMGeoModelConfig::InitGeoModel();
        InstallProjImporters();
        RegisterProviderKinds();
        director() = std::move(made);
    }
    return director().get();
}

void FreeIDBDirector()
{
    std::unique_ptr<CZKDBDirector> gone;
    {
        std::lock_guard<std::mutex> lock(directorMutex());
        gone = std::move(director());
    }
    // Destroyed outside the lock: what goes with it may ask for the director.
    gone.reset();
}

}  // namespace ZKSmartDB
