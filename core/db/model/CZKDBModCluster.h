#pragma once

// Many components drawn from one model file (a glTF file or a
// level-of-detail description) as instances of one engine cluster: the file
// holds the shared geometry, the cluster one placement per component, so
// each component moves, hides, colours and picks on its own.
#include <memory>
#include <string>
#include <vector>

#include "core/db/model/CZKDBMod.h"
#include "core/db/model/ModKindParts.h"

namespace ZKSmartUnigine {
class CZKUNImage;
}

namespace ZKSmartDB {

// The placements change on the editing thread only.
class CZKDBModCluster : public CZKDBMod, public ClusterPlacements
{
public:
    CZKDBModCluster();
    ~CZKDBModCluster() override;

    std::wstring GetType() const override;
    // Prepares the file through a temporary mesh or level-of-detail object
    // and yields its text; the worker is never blocked on it.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // "clusterInfo" (placements, matrices not transposed) and
    // "previewImagePath" of the properties.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;

    // Reported.
    void SetGuidTransf(const SZKFTGuid& guid, const CZKIMTransf& transf) override;
    bool GetGuidTransf(const SZKFTGuid& guid, CZKIMTransf& transf) const override;
    // Reported when a placement went.
    void RemoveGuid(const SZKFTGuid& guid);
    // Not reported.
    void SetRelIncludeAry(const std::vector<ZKSmartPyramid::SZKTLRelInclude>& placements);
    void GetRelIncludeAry(std::vector<ZKSmartPyramid::SZKTLRelInclude>& placements) const;
    void GetPlacements(std::vector<ZKSmartPyramid::SZKTLRelInclude>& placements) const override;

    // The preview is a file of the project's resources; paths that leave the
    // project folder are refused. Not reported.
    void SetPreviewImagePath(const std::wstring& relPath);
    // Copies the file to "/proj_<guid>/clustergltf/<name>"; unchanged when
    // the file is missing or the copy fails.
    void SetLocalPreviewImagePath(const std::wstring& localFile);
    // The local file, fetched first; "" without a usable preview path.
    std::wstring GetLocalPreviewImagePath() const;
    bool GetPreviewImage(ZKSmartUnigine::CZKUNImage& image) const;

    bool IsSelectable() const override;
    // Not stored; handed to the built engine object.
    void SetSelectable(bool selectable);

protected:
    void AddCompForward(const SZKFTGuid& compGuid, const CZKIMTransf& compTransf) override;
    void RemoveCompForward(const SZKFTGuid& compGuid) override;

private:
    struct Data;
    // The preview path when it names a file of the project; fetched, waited for.
    std::wstring fetchedPreviewPath() const;

    std::unique_ptr<Data> m_cluster;
};

}  // namespace ZKSmartDB
