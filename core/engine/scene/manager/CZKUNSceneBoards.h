#pragma once

// The depth-mask boards of a world: one wall mesh per GUID in a disabled
// container (board id = child number + 1, ids 1, 2, 3, ... in order of
// creation), the boards kept from picking, and the flags image the terrain
// reads (R shown, G selected, at the board id's texel). The boards' depth
// seen from above masks target materials; the id render under the pointer
// picks them. Runs on the engine thread.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Image.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Node.h"
#include "platform/engine/Players.h"
#include "platform/engine/Textures.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

class IZKUNContext;

class CZKUNSceneBoards {
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;

    // Boards are rendered by the context's engine manager.
    explicit CZKUNSceneBoards(IZKUNContext* context);
    CZKUNSceneBoards(const CZKUNSceneBoards&) = delete;
    CZKUNSceneBoards& operator=(const CZKUNSceneBoards&) = delete;
    ~CZKUNSceneBoards();

    // A new, empty container for the world; the flags are cleared.
    void Init();
    // Deletes the board objects and forgets their ids and flags.
    void Drop();

    // A board added again rebuilds its wall in place. Nothing before Init.
    void Add(const std::vector<SZKFTGuid>& guids, const std::vector<ZKSmartPyramid::SZKTLBorderInfo>& borders);
    // Retired boards stay in place, disabled, so later ids stay valid.
    void Remove(const std::vector<SZKFTGuid>& guids);
    void Show(const std::vector<SZKFTGuid>& guids, bool shown);
    void SetHighlight(const std::vector<SZKFTGuid>& guids, bool selected);
    // False keeps the boards from picking, true lets them be picked again.
    void Enable(const std::vector<SZKFTGuid>& guids, bool pickable);
    // See IZKUNSceneManager::ApplyBoardMask.
    void ApplyMask(const CZKUNMat& target, const std::vector<SZKFTGuid>& guids);

    bool Contains(const SZKFTGuid& guid) const { return m_ids.count(guid) != 0; }
    // True while a registered board may be picked.
    bool HasPickable() const;
    // The id of the pickable board drawn at the window pixel, 0 for none;
    // nothing is rendered while no board may be picked.
    std::int32_t PickAtScreen(std::int32_t x, std::int32_t y);
    // The GUID of the board id, in GUID order; the empty GUID for none.
    SZKFTGuid FindGuid(std::int32_t id) const;

    // Material writers of the board renders; parameters and slots the material
    // lacks are skipped. A matrix goes as the array of its four rows.
    static void SetMaterialMatrixParam(const Unigine::Ptr<Unigine::Material>& material, const char* name,
                                       const Unigine::Math::mat4& m);
    // "modeView_transform", the depth-remapped "projection_transform", its
    // inverse "iprojection_transform" and "viewport" (the board depth size).
    static void SetBoardCameraParams(const Unigine::Ptr<Unigine::Material>& material,
                                     const Unigine::Ptr<Unigine::Camera>& camera);
    // The texture's content, read back into a new image, bound to the slot.
    static void SetMaterialTextureFromTexture(const Unigine::Ptr<Unigine::Material>& material, const char* name,
                                              const Unigine::Ptr<Unigine::Texture>& texture);

private:
    // Container child id - 1; empty for an id without one.
    Unigine::Ptr<Unigine::Node> GetBoardNode(std::int32_t id) const;
    // The nodes as the camera sees them into the texture; false without an
    // engine manager or when the render fails.
    bool Render(const Unigine::Ptr<Unigine::Texture>& texture, const Unigine::Ptr<Unigine::Camera>& camera,
                const Unigine::Vector<Unigine::Ptr<Unigine::Node>>& boards);
    // One channel of the boards' flags texels, then the image bound to the terrain.
    void SetFlag(const std::vector<SZKFTGuid>& guids, int channel, bool on);

    IZKUNContext* m_context;
    std::map<SZKFTGuid, std::int32_t> m_ids;
    std::set<std::int32_t> m_pickExcluded;
    Unigine::Ptr<Unigine::Node> m_container;
    Unigine::Ptr<Unigine::Image> m_flags;
};

}  // namespace ZKSmartUnigine
