#pragma once

// Stands for an engine node that already exists in the loaded engine world,
// named by its engine node id; the object draws nothing of its own.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"

namespace ZKSmartDB {

class CZKDBModRes : public CZKDBMod
{
public:
    CZKDBModRes();
    ~CZKDBModRes() override;

    std::wstring GetType() const override;
    // Hands the id to the build at once; 0 attaches nothing.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // "resId" of the properties.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;

    // Reported.
    void SetResId(std::int32_t id);
    std::int32_t GetResId() const;

private:
    // Read by preparations on worker threads.
    std::atomic<std::int32_t> m_resId{0};
};

}  // namespace ZKSmartDB
