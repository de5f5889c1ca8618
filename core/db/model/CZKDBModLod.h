#pragma once

// A model in several levels of detail, listed by a level-of-detail
// description (".json", a "modlod" array of glTF files with the camera
// distances each is shown at). Every level goes into one show record with
// its own visible range, so the engine shows the levels whose range holds
// the camera distance.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"

namespace ZKSmartDB {

class CZKDBModLod : public CZKDBMod
{
public:
    CZKDBModLod();
    ~CZKDBModLod() override;

    std::wstring GetType() const override;
    // Levels load in parallel into records of their own, merged in level
    // order once all succeeded; a failing level fails the whole.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // No keys of its own.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;

private:
    pplx::task<std::wstring> GetLodShowInfo(double minDist, double maxDist, const std::wstring& levelPath,
                                            const std::shared_ptr<SZKDBShowInfo>& level);
};

}  // namespace ZKSmartDB
