/*
 * Passes a stored engine node id to the build and keeps it in the properties under "resId".
 */
#include "core/db/model/CZKDBModRes.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/ShowRecords.h"

namespace ZKSmartDB {

namespace {

constexpr const wchar_t* kResIdKey = L"resId";

}  // namespace

CZKDBModRes::CZKDBModRes() = default;

CZKDBModRes::~CZKDBModRes() = default;

std::wstring CZKDBModRes::GetType() const
{
    return ModType::kRes;
}

pplx::task<std::wstring> CZKDBModRes::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    info->engineNode = m_resId;
    return pplx::task_from_result(std::wstring());
}

bool CZKDBModRes::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    // Stored directly, so loading sends no change report, unlike SetResId.
    m_resId = properties[kResIdKey].AsInt();
    return true;
}

bool CZKDBModRes::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    properties[kResIdKey] = int(m_resId);
    return true;
}

void CZKDBModRes::SetResId(std::int32_t id)
{
    // The id is stored before the report, so a listener that calls GetResId already gets the new
    // value.
    m_resId = id;
    NotifyModChanged();
}

std::int32_t CZKDBModRes::GetResId() const
{
    return m_resId;
}

}  // namespace ZKSmartDB
