// The static model mode of the import walker: counting during the walk,
// then planning, grouping and writing part, rel and static files.
#include "core/db/import/StaticModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/db/base/IZKDBComp.h"
#include "core/db/import/CZKDBZkgImportWalker.h"
#include "core/db/import/ImportPaths.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBTool.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLBorderInfo;
using ZKSmartPyramid::SZKTLMat;

namespace {

constexpr std::size_t kGroupMax = 1000;
constexpr std::size_t kGroupMin = 500;
// Limit on the points that stay in a part file. FinishModel tests it after a whole component has
// been added, so a part may exceed it by up to one component.
constexpr std::uint64_t kPartPoints = 200000;
// Planning limits of a rel file, tested before the next mesh is assigned. Meshes of 60000 and
// 60000 points share a file, because 60000 is not above the limit; at 120000 the third mesh opens
// a new one.
constexpr std::uint64_t kRelPoints = 100000;
constexpr std::size_t kRelUsers = 2500;
constexpr std::uint32_t kRelInstances = 20000;
constexpr std::uint64_t kInstancedWorth = 10000;
// Serves twice in planRelStatic: as the least weight of a material that gets a static file, and as
// the planned weight above which the next material opens another file.
constexpr std::uint64_t kHeavyPoints = 100000;
constexpr std::uint64_t kStaticPoints = 300000;
constexpr unsigned kStaticPieceWeight = 200000;
// Bit in the keys of a triangle map; addNormals leaves sets whose key carries it untouched.
constexpr std::uint8_t kNormalsFlag = 32;

CZKIMBoundingBox borderBox(const SZKTLBorderInfo& border)
{
    CZKIMBoundingBox box;
    border.GetBox(box);
    return box;
}

// Builds the info text stored with a component's batches: GUID text, separator, box corners to
// three decimals, separator. A box from (0,0,0) to (1,2,3) gives
// "[0.000,0.000,0.000,1.000,2.000,3.000]" between the separators.
std::wstring classText(const SZKDBCompRecord& record, const CZKIMBoundingBox& box)
{
    wchar_t numbers[256];
    const auto low = box.LowPt();
    const auto high = box.HighPt();
    std::swprintf(numbers, 256, L"[%.3f,%.3f,%.3f,%.3f,%.3f,%.3f]", low.GetX(), low.GetY(), low.GetZ(), high.GetX(),
                  high.GetY(), high.GetZ());
    return record.comp.bimGuid.GetText() + L"\u260E" + numbers + L"\u260E";
}

void addNormals(MatMap& map)
{
    for (auto& [material, gether] : map) {
        for (auto& [flag, set] : gether.trangleMap) {
            if ((flag & kNormalsFlag) == 0)
                CZKDBTool::CreateTrangleNorm(set);
        }
    }
}

// Unsigned subtraction that stops at zero: 5 minus 8 gives 0, where plain arithmetic would wrap to
// a huge count and make a light material look heavy.
std::uint64_t subtractSaturated(std::uint64_t value, std::uint64_t amount)
{
    return value > amount ? value - amount : 0;
}

}  // namespace

std::uint32_t GetGatherPointNum(const ZKSmartPyramid::SZKTLTrangleGether& gether)
{
    std::size_t points = gether.stepLine.points.size();
    for (const auto& [flag, set] : gether.trangleMap)
        points += set.positions.size();
    // The sum is narrowed to 32 bits, so code that multiplies it by a use count widens it again
    // first, as planRelStatic does.
    return static_cast<std::uint32_t>(points);
}

std::uint64_t GetMapPointNum(const MatMap& map)
{
    std::uint64_t points = 0;
    for (const auto& [material, gether] : map)
        points += GetGatherPointNum(gether);
    return points;
}

// Works on its own copy of the pointer list, so the caller's order is untouched. Example with 2500
// records: 3 leaves, leaf size 834, 2 slices of 1668 records. The first slice yields groups of 834
// and 834, the second one group of 832.
std::vector<std::vector<SZKDBCompRecord*>> GroupRecords(std::vector<SZKDBCompRecord*> records)
{
    // Sort-tile packing: slices along x, each cut along y into leaves.
    std::vector<std::vector<SZKDBCompRecord*>> groups;
    // Without this return, zero records would give zero leaves and a division by zero below.
    if (records.empty())
        return groups;
    const std::size_t leaves = (records.size() + kGroupMax - 1) / kGroupMax;
    const std::size_t leafSize = std::max<std::size_t>((records.size() + leaves - 1) / leaves,
                                                       std::min(records.size(), kGroupMin));
    const auto centre = [](const SZKDBCompRecord* r, int axis) {
        const auto mid = r->box.MiddlePt();
        return axis == 0 ? mid.GetX() : mid.GetY();
    };
    const auto byAxis = [&](int axis) {
        return [&, axis](const SZKDBCompRecord* a, const SZKDBCompRecord* b) {
            return centre(a, axis) < centre(b, axis);
        };
    };
    // Stable sorting keeps records with equal centres in their incoming order, so the same input
    // gives the same groups.
    std::stable_sort(records.begin(), records.end(), byAxis(0));
    const std::size_t slices = static_cast<std::size_t>(std::ceil(std::sqrt(double(leaves))));
    // A slice is a whole number of leaves, so only the last slice can end with a short group.
    const std::size_t sliceSize = leafSize * ((leaves + slices - 1) / slices);
    for (std::size_t s = 0; s < records.size(); s += sliceSize) {
        const auto end = records.begin() + std::min(records.size(), s + sliceSize);
        std::stable_sort(records.begin() + s, end, byAxis(1));
        for (auto it = records.begin() + s; it < end; it += std::min<std::ptrdiff_t>(leafSize, end - it))
            groups.emplace_back(it, std::min(end, it + leafSize));
    }
    return groups;
}

// Adds the current component's geometry to the totals that planRelStatic decides on, and grows the
// record's box that FinishModel filters and groups by. No triangles are kept here; FinishModel
// reads the geometry again.
void CZKDBZkgImportWalker::countStaticGeometry()
{
    SZKDBStaticModelState& state = *m_static;
    for (const auto& [material, gether] : m_matMap) {
        state.heavyMaterials[material].points += GetGatherPointNum(gether);
        AddGatherToBox(gether, m_currentRecord->box);
    }
    for (const auto& [material, references] : m_relIncludeMap) {
        for (const ZKSmartPyramid::SZKTLRelInclude& reference : references) {
            const auto cached = m_includeCache.meshes.find(reference.guid);
            if (cached == m_includeCache.meshes.end())
                continue;
            auto candidate = state.includeCandidates.find(reference.guid);
            // Border, point count and material count are taken from the cached mesh at its first
            // reference and reused for later ones. The border stays in the mesh's own coordinates
            // and is transformed per placement.
            if (candidate == state.includeCandidates.end()) {
                SZKDBRelInclude include;
                CZKTLGeoTool::GetMatMapBorderInfo(cached->second, include.border);
                include.points = static_cast<std::uint32_t>(GetMapPointNum(cached->second));
                include.materialCount = static_cast<std::uint32_t>(cached->second.size());
                candidate = state.includeCandidates.emplace(reference.guid, std::move(include)).first;
            }
            SZKDBRelInclude& include = candidate->second;
            for (const auto& [inner, gether] : cached->second) {
                // Included triangles are counted under the combined material, as if expanded in
                // place. planRelStatic takes them off again for the meshes it decides to instance,
                // so it must build the same combined key.
                SZKTLMat merged = material;
                CZKTLGeoTool::MergeMat(merged, inner);
                state.heavyMaterials[merged].points += GetGatherPointNum(gether);
            }
            include.users.insert(m_currentRecord);
            // Uses count placements while users holds distinct records: one component placing a
            // mesh three times adds 3 uses and 1 user.
            ++include.uses;
            ++include.usesByMaterial[material];
            SZKTLBorderInfo placed = include.border;
            CZKTLGeoTool::TransfBorderInfo(reference.transf, placed);
            const CZKIMBoundingBox box = borderBox(placed);
            if (!box.IsEmpty())
                m_currentRecord->box.AddBox(box);
        }
    }
    // Both maps hold the current component only; left filled, they would be counted again for the
    // next one.
    m_matMap.clear();
    m_relIncludeMap.clear();
}

// Opens a new rel or static file and returns a pointer that the state owns. The pointer stays
// valid when the vector grows, because the elements are unique_ptrs. Counters start at -1, so the
// first names end in "_rel_0" and "_static_0".
SZKDBModelFile* CZKDBZkgImportWalker::openModelFile(bool rel)
{
    SZKDBStaticModelState& state = *m_static;
    std::int32_t& counter = rel ? state.relCounter : state.staticCounter;
    auto file = std::make_unique<SZKDBModelFile>();
    file->name = m_modelGuid + (rel ? L"_rel_" : L"_static_") + std::to_wstring(++counter);
    file->scene = std::make_unique<ZKSmartTool::CZKTLGltfSence>();
    file->scene->SaveInit(file->name, m_outDir + file->name + L".gltf", m_outDir, std::wstring());
    auto& files = rel ? state.relFiles : state.staticFiles;
    files.push_back(std::move(file));
    return files.back().get();
}

// Decides which included meshes are instanced and which materials go to static files. Afterwards,
// presence in includeCandidates means instanced and presence in heavyMaterials means static;
// resolveCompIncludes and addCompToModel rely on both, so this must run after the walk and before
// any component is added.
void CZKDBZkgImportWalker::planRelStatic()
{
    SZKDBStaticModelState& state = *m_static;
    std::uint64_t pointSum = 0;
    std::size_t userSum = 0;
    SZKDBModelFile* relFile = nullptr;
    for (auto candidate = state.includeCandidates.begin(); candidate != state.includeCandidates.end();) {
        auto cached = m_includeCache.meshes.find(candidate->first);
        SZKDBRelInclude& include = candidate->second;
        bool instanced = false;
        // An instanced mesh must be used at least twice and save enough points per material. For
        // example, 3 uses of 8000 points over 2 materials give 12000, which reaches the limit of
        // 10000; with 3 materials the result is 8000 and the mesh is expanded instead. The
        // material count test also guards the division.
        if (cached != m_includeCache.meshes.end() && include.uses >= 2 && include.materialCount > 0 &&
            std::uint64_t{include.uses} * include.points / include.materialCount >= kInstancedWorth) {
            instanced = true;
            for (const auto& [material, uses] : include.usesByMaterial) {
                for (const auto& [inner, gether] : cached->second) {
                    SZKTLMat merged = material;
                    CZKTLGeoTool::MergeMat(merged, inner);
                    auto& heavy = state.heavyMaterials[merged];
                    // Takes back what countStaticGeometry added: 4000 points used 3 times under
                    // this referring material remove 12000.
                    heavy.points = subtractSaturated(heavy.points, std::uint64_t{GetGatherPointNum(gether)} * uses);
                }
            }
            // Instanced meshes are written from the cache and bypass the normal and edge steps
            // FinishModel applies to a component's own batches, so they are prepared here, once
            // per mesh and in place.
            MatMap& meshes = cached->second;
            if (m_options.createNorm) {
                addNormals(meshes);
            } else {
                for (auto& [material, gether] : meshes) {
                    const auto plain = gether.trangleMap.find(0);
                    if (plain != gether.trangleMap.end())
                        ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(plain->second.positions,
                                                                             plain->second.indices);
                }
            }
            CZKTLGeoTool::FormMatMapEdge(meshes, true);
            if (!relFile || pointSum == 0 || pointSum > kRelPoints || userSum > kRelUsers) {
                relFile = openModelFile(true);
                pointSum = 0;
                userSum = 0;
            }
            include.relFile = relFile;
            // A mesh counts once towards the file's points however often it is placed, since its
            // data is stored once per file. Users are summed per mesh, so a record using two
            // meshes counts twice.
            pointSum += include.points;
            userSum += include.users.size();
        }
        candidate = instanced ? std::next(candidate) : state.includeCandidates.erase(candidate);
    }
    std::uint64_t staticSum = 0;
    SZKDBModelFile* staticFile = nullptr;
    // Runs after the include loop because the totals must already be free of instanced points; a
    // material that only looked heavy through repeated meshes drops out here and stays in the part
    // files.
    for (auto heavy = state.heavyMaterials.begin(); heavy != state.heavyMaterials.end();) {
        if (heavy->second.points < kHeavyPoints) {
            heavy = state.heavyMaterials.erase(heavy);
            continue;
        }
        // A kept material weighs at least 100000 points, so the next one shares its file only if
        // that weight is exactly 100000. With 150000 followed by 120000, each gets its own file.
        if (!staticFile || staticSum == 0 || staticSum > kHeavyPoints) {
            staticFile = openModelFile(false);
            staticSum = 0;
        }
        heavy->second.file = staticFile;
        staticSum += heavy->second.points;
        ++heavy;
    }
}

// Opens the scene and model entry that addCompToModel writes to, so one must be open whenever a
// component is added. The number is used up even if endModelPart later saves nothing, so file
// numbers can have gaps.
void CZKDBZkgImportWalker::beginModelPart()
{
    SZKDBStaticModelState& state = *m_static;
    state.partNumber = std::to_wstring(state.partCounter++);
    const std::wstring name = m_modelGuid + L"_" + state.partNumber;
    state.partScene = std::make_unique<ZKSmartTool::CZKTLGltfSence>();
    state.partScene->SaveInit(name, m_outDir + name + L".gltf", m_outDir, std::wstring());
    state.partMod = std::make_unique<CZKDBModMesh>();
    state.partMod->SetPath(RelativeToRoot(m_project->GetResMgr()->GetRootDir(), m_outDir + name + L".gltf"));
    state.partMod->SetValue(L"Param_ImportSrcType", m_sourceType);
}

void CZKDBZkgImportWalker::endModelPart()
{
    SZKDBStaticModelState& state = *m_static;
    // A part without a valid border or without merged triangles is dropped, as is one whose files
    // fail to save; its model entry is then freed by the reset below.
    if (IsValidBorder(state.partBorder) && !state.partMatMap.empty()) {
        const std::wstring name = m_modelGuid + L"_" + state.partNumber;
        state.partScene->AddNodeMesh(L"all", name + L".zkbin", state.partMatMap, false);
        if (state.partScene->SaveToFile()) {
            state.partMod->SetBorderInfo(state.partBorder);
            state.partMod->SetGeometricError(GeometricErrorByBorder(state.partBorder, 4000.0));
            // Ownership leaves the unique_ptr only after a successful save, so the reset below
            // does not delete the entry handed to the project.
            CZKDBMod* mod = state.partMod.release();
            m_project->GetProjMgr()->AddMod(m_project, mod);
            m_createdMods.insert(mod);
            state.partScene->GetAllSaveFileSet(m_savedFiles);
        }
    }
    // The whole part state is cleared on each path, so the next part starts with no geometry or
    // border from this one.
    state.partScene.reset();
    state.partMod.reset();
    state.partMatMap.clear();
    state.partBorder = SZKTLBorderInfo();
    state.partNumber.clear();
}

// Splits a component's references by the plan: instanced ones stay in references, others are
// expanded into batches. Returns the points that will remain in the part file, which FinishModel
// sums to decide when to start a new part.
std::uint64_t CZKDBZkgImportWalker::resolveCompIncludes(MatMap& batches, ZKSmartPyramid::InstanceMap& references)
{
    SZKDBStaticModelState& state = *m_static;
    ZKSmartPyramid::InstanceMap taken;
    // Moving the references out first lets the map be refilled with the instanced ones while the
    // old content is walked.
    taken.swap(references);
    for (const auto& [material, placed] : taken) {
        for (const ZKSmartPyramid::SZKTLRelInclude& reference : placed) {
            if (state.includeCandidates.count(reference.guid)) {
                references[material].push_back(reference);
                continue;
            }
            const auto cached = m_includeCache.meshes.find(reference.guid);
            if (cached == m_includeCache.meshes.end())
                continue;
            for (const auto& [inner, gether] : cached->second) {
                SZKTLMat merged = material;
                CZKTLGeoTool::MergeMat(merged, inner);
                // The cached mesh is shared by its placements, so a copy is transformed and the
                // original stays in its own coordinates.
                ZKSmartPyramid::SZKTLTrangleGether copy = gether;
                copy.Transform(reference.transf);
                batches[merged].Merge(copy);
            }
        }
    }
    std::uint64_t points = 0;
    for (const auto& [material, gether] : batches) {
        // Heavy materials are left out because addCompToModel moves them to static files, so they
        // add nothing to the part's size.
        if (!state.heavyMaterials.count(material))
            points += GetGatherPointNum(gether);
    }
    return points;
}

// Stores the area of the first shell of the first geometry as a parameter, for components of this
// one subtype. Missing geometry, an outline of fewer than three points or a failed area
// calculation leaves the parameter unset.
void CZKDBZkgImportWalker::setStructureArea(IZKDBComp* comp, const SZKDBCompRecord& record)
{
    if (record.comp.subType.name != L"建筑面积" || record.comp.geos.empty())
        return;
    ZKSmartZkg::SZKLGZkgGeo geo = record.comp.geos.front().geo;
    // With a reader, the record may hold only the geometry's index, so the shells are fetched on
    // demand; without one, the geometry stored in the record is used.
    if (m_reader && geo.shells.empty())
        m_reader->GetGeoByIndex(record.comp.geos.front().index, geo);
    if (geo.shells.empty() || geo.shells.front().GetPoints().size() < 3)
        return;
    double area = 0.0;
    if (!ZKIM::ALGORITHM::CZKIMPolyAlgorithm::GetPolylineArea(
            ZKIM::GeometryPrimitiveResource::CZKIMPolyline(geo.shells.front().GetPoints(), true), area))
        return;
    wchar_t text[64];
    // The absolute value makes the result independent of the outline's direction: an area of -12.5
    // is stored as "12.500000".
    std::swprintf(text, 64, L"%f", std::fabs(area));
    comp->SetParam(L"Param_StructureArea", text);
}

// Creates the component and spreads its geometry over up to three kinds of file: heavy materials
// to static files, references to rel files, the rest to the open part. Expects resolveCompIncludes
// to have run on both maps.
void CZKDBZkgImportWalker::addCompToModel(SZKDBCompRecord& record, MatMap& batches,
                                          ZKSmartPyramid::InstanceMap& references)
{
    SZKDBStaticModelState& state = *m_static;
    if (batches.empty() && references.empty())
        return;
    IZKDBComp* comp = createComp(record.comp);
    record.created = comp;
    setStructureArea(comp, record);
    SZKTLBorderInfo border;
    // Must precede the loop below, which removes heavy materials from batches; the component's
    // border has to cover them too.
    CZKTLGeoTool::GetMatMapBorderInfo(batches, border);

    std::vector<std::pair<SZKDBModelFile*, MatMap>> staticPieces;
    for (auto entry = batches.begin(); entry != batches.end();) {
        const auto heavy = state.heavyMaterials.find(entry->first);
        if (heavy == state.heavyMaterials.end()) {
            ++entry;
            continue;
        }
        std::vector<ZKSmartPyramid::SZKTLTrangleGether> pieces;
        CZKTLGeoTool::SplitTrangleGether(entry->second, kStaticPieceWeight, pieces);
        for (ZKSmartPyramid::SZKTLTrangleGether& piece : pieces) {
            std::uint64_t positions = 0;
            for (const auto& [flag, set] : piece.trangleMap)
                positions += set.positions.size();
            // A file at 250000 points given a piece of 60000 would pass 300000, so a new file is
            // opened and later pieces of this material follow it. The second test lets an
            // oversized piece into an empty file instead of opening files endlessly.
            if (heavy->second.file->points + positions > kStaticPoints && heavy->second.file->points > 0)
                heavy->second.file = openModelFile(false);
            SZKDBModelFile* file = heavy->second.file;
            file->points += positions;
            // Merging comes before the piece is moved into staticPieces; in the other order a
            // moved-from piece would be merged.
            file->batches[entry->first].Merge(piece);
            file->comps.insert(comp);
            staticPieces.emplace_back(file, MatMap{{entry->first, std::move(piece)}});
        }
        // Removed here so that the part file does not draw the same triangles as the static file.
        entry = batches.erase(entry);
    }

    // Placements are gathered per file and mesh, so each rel file gets one batch call for this
    // component.
    std::map<SZKDBModelFile*, std::map<std::wstring, std::vector<CZKIMTransf>>> instances;
    for (const auto& [material, placed] : references) {
        for (const ZKSmartPyramid::SZKTLRelInclude& reference : placed) {
            // The lookup throws for an unknown GUID; resolveCompIncludes leaves only planned
            // candidates in references, so the entry exists.
            SZKDBRelInclude& include = state.includeCandidates.at(reference.guid);
            // The count is tested before it is raised, so a file takes up to 20001 placements
            // before this mesh moves to a new one. Other meshes keep their file until they reach
            // the same test.
            if (include.relFile->instanceCount > kRelInstances)
                include.relFile = openModelFile(true);
            SZKDBModelFile* file = include.relFile;
            const std::wstring guidText = reference.guid.GetText();
            // Mesh data goes into a file at its first placement there; later placements add only a
            // transform. After a switch to a new file the set is empty, so the mesh is written
            // again.
            if (!file->meshGuids.count(reference.guid)) {
                MatMap mesh;
                for (const auto& [inner, gether] : m_includeCache.meshes.at(reference.guid)) {
                    SZKTLMat merged = material;
                    CZKTLGeoTool::MergeMat(merged, inner);
                    mesh[merged].Merge(gether);
                }
                file->scene->AddRelMesh(guidText, file->name + L".zkbin", mesh);
                file->scene->AddNodeRel(L"tmp", {guidText, CZKIMTransf()});
                file->meshGuids.insert(reference.guid);
            }
            ++file->instanceCount;
            SZKTLBorderInfo placedBorder = include.border;
            CZKTLGeoTool::TransfBorderInfo(reference.transf, placedBorder);
            CZKTLGeoTool::AddBorderInfo(border, placedBorder);
            CZKTLGeoTool::AddBorderInfo(file->border, placedBorder);
            instances[file][guidText].push_back(reference.transf);
            file->comps.insert(comp);
        }
    }

    if (!IsValidBorder(border))
        return;
    // The info text carries the box of the whole component, so the scene calls wait until static
    // pieces and placements have been added to the border.
    const std::wstring info = classText(record, borderBox(border));
    const std::wstring guid = comp->GetGuid().GetText();
    state.partScene->DealBatchForMatMap(std::wstring(), guid, comp->GetIndex(), comp->GetDir(), info, batches);
    for (const auto& [file, placements] : instances)
        file->scene->DealBatchRel(std::wstring(), guid, comp->GetIndex(), comp->GetDir(), info, placements);
    // A static file's border grows by the piece alone, whereas rel files already received their
    // placed borders in the loop above; saveModelFile needs both.
    for (auto& [file, piece] : staticPieces) {
        SZKTLBorderInfo pieceBorder;
        CZKTLGeoTool::GetMatMapBorderInfo(piece, pieceBorder);
        CZKTLGeoTool::AddBorderInfo(file->border, pieceBorder);
        file->scene->DealBatchForMatMap(std::wstring(), guid, comp->GetIndex(), comp->GetDir(), info, piece);
    }
    for (const auto& [material, gether] : batches)
        state.partMatMap[material].Merge(gether);
    CZKTLGeoTool::AddBorderInfo(state.partBorder, border);
    comp->SetBorderInfo(border);
    // A component whose triangles all went elsewhere is not listed in the part; it reaches the
    // models of the static and rel files through their comps sets.
    if (!batches.empty())
        state.partMod->AddComp(comp);
}

void CZKDBZkgImportWalker::saveModelFile(SZKDBModelFile& file, bool withMesh)
{
    if (!IsValidBorder(file.border))
        return;
    // Static files collect triangles in batches and add them as one mesh here. Rel files pass
    // false, since their meshes were added to the scene as they were first placed.
    if (withMesh)
        file.scene->AddNodeMesh(L"all", file.name + L".zkbin", file.batches, false);
    if (!file.scene->SaveToFile())
        return;
    // Created only after the files were saved, so a failed save leaves neither a model entry nor
    // anything to free.
    auto* mod = new CZKDBModMesh();
    const std::wstring gltf = m_outDir + file.name + L".gltf";
    mod->SetPath(RelativeToRoot(m_project->GetResMgr()->GetRootDir(), gltf));
    mod->SetValue(L"Param_ImportSrcType", m_sourceType);
    for (IZKDBComp* comp : file.comps)
        mod->AddComp(comp);
    mod->SetGeometricError(GeometricErrorByBorder(file.border, 4000.0));
    mod->SetBorderInfo(file.border);
    m_project->GetProjMgr()->AddMod(m_project, mod);
    m_createdMods.insert(mod);
    file.scene->GetAllSaveFileSet(m_savedFiles);
}

// Runs once the walk has filled the records: plan, then build each component and fill the parts,
// then write the rel and static files. Components are taken in group order, so neighbours tend to
// land in the same part.
void CZKDBZkgImportWalker::FinishModel()
{
    SZKDBStaticModelState& state = *m_static;
    std::vector<SZKDBCompRecord*> boxed;
    for (SZKDBCompRecord& record : m_records) {
        // Records without a box have no centre to group by and no counted geometry, so no
        // component is created for them here.
        if (!record.box.IsEmpty())
            boxed.push_back(&record);
    }
    planRelStatic();
    beginModelPart();
    std::uint64_t running = 0;
    for (const std::vector<SZKDBCompRecord*>& group : GroupRecords(std::move(boxed))) {
        for (SZKDBCompRecord* record : group) {
            // The overrides are merged into a copy, leaving the record's own attributes as they
            // were read.
            ZKSmartZkg::SZKLGZkgAttr attr = record->comp.attr;
            CZKTLGeoTool::MergeZkgAttr(attr, record->comp.overrideAttr);
            MatMap batches;
            ZKSmartPyramid::InstanceMap references;
            for (const ZKSmartZkg::SZKLGZkgCompGeo& entry : record->comp.geos) {
                ZKSmartZkg::SZKLGZkgGeo geo;
                // With a reader, a geometry that cannot be read is skipped and the others
                // continue. Without one, the comma expression copies the stored geometry and
                // yields false, so nothing is skipped.
                if (m_reader ? !m_reader->GetGeoByIndex(entry.index, geo) : (geo = entry.geo, false))
                    continue;
                ZKSmartPyramid::AttrGeoMap local;
                CZKTLGeoTool::HandleGeoExtract(attr, geo, local, CZKIMTransf());
                CZKTLGeoTool::CvtAttrMapToMatMap(ZKSmartZkg::SZKLGZkgAttr(), local, batches, references, m_reader,
                                                 m_textureCache, m_includeCache, m_includeGeoMap, false);
            }
            if (m_options.createNorm)
                addNormals(batches);
            CZKTLGeoTool::FormMatMapEdge(batches, true);
            running += resolveCompIncludes(batches, references);
            addCompToModel(*record, batches, references);
            // At 190000 points a component of 30000 is still added, giving 220000, and then the
            // part is closed. The total carries over between groups, so a part can span several of
            // them.
            if (running > kPartPoints) {
                endModelPart();
                beginModelPart();
                running = 0;
            }
        }
    }
    // With no points since the last part was closed, the open one is discarded unsaved by the
    // resets below.
    if (running >= 1)
        endModelPart();
    state.partScene.reset();
    state.partMod.reset();
    // Written last, because components of any part can still add pieces or placements to these
    // files.
    for (auto& file : state.relFiles)
        saveModelFile(*file, false);
    for (auto& file : state.staticFiles)
        saveModelFile(*file, true);
}

}  // namespace ZKSmartDB
