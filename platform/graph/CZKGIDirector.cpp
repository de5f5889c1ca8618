#include <memory>
#include <mutex>
#include <vector>

#include "platform/graph/IGIDirector.h"

namespace ZKSmartGraph {
namespace {

// HSF is a closed format this platform cannot read, so a document never holds a graph.
class CZKGIDocument final : public IGIDocument, public IGIExport
{
public:
    bool LoadHsf(const std::wstring& /*path*/, int /*flags*/) override { return false; }
    IGIExport* GetExport() override { return this; }
    bool PrepareExport(const std::wstring& /*text*/, int /*flags*/) override { return false; }
    bool ExportToZkg(const std::wstring& /*path*/, const std::wstring& /*modelName*/,
                     const std::wstring& /*settingsPath*/, int /*version*/) override
    {
        return false;
    }
};

class CZKGIDirector final : public IGIDirector
{
public:
    IGIDocument* CreateDocument(int /*kind*/, int /*flags*/) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        documents_.push_back(std::make_unique<CZKGIDocument>());
        return documents_.back().get();
    }

    void ReleaseDocument(IGIDocument* document) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = documents_.begin(); it != documents_.end(); ++it)
        {
            if (it->get() == document)
            {
                documents_.erase(it);
                return;
            }
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<CZKGIDocument>> documents_;
};

}  // namespace

IGIDirector* GetIGIDirector()
{
    static CZKGIDirector director;
    return &director;
}

}  // namespace ZKSmartGraph
