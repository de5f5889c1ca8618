/*
 * Runs one walk over the input and then works on what the walk collected. RunOutlineCvt lets
 * IterZkg call the On... methods, which fill the material maps and the counters, then calls
 * ReadWhole, BuildOutline and WriteOutput in that order. m_attrOfMat links the two halves:
 * OnDealGeo notes which attribute gave a material, and BuildOutline uses it to turn rendered
 * materials back into attributes. The counters are not reset between runs, so a second conversion
 * needs a new object.
 */
#include "apps/console/CZKCSOutlineCvt.h"

#include <utility>

#include "apps/console/OutputCheck.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "core/tool/geometry/outline/OutlineInput.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgGeo;

namespace {

const wchar_t* const kTempFolderName = L"tmp_outline_cvt";
const wchar_t* const kOutputHeadName = L"outlinemod";
// Material maps are in metres, native model files in millimetres.
constexpr double kMetresToMillimetres = 1000.0;

// "<program folder>/tmp_outline_cvt/": texture files written while attributes become materials.
std::wstring tempFolder()
{
    // The end separator is taken off first so that the join below has exactly one, whichever form
    // the program folder comes in.
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::GetAbsPath(CZKTLFileTool::GetModPath()));
    CZKTLStrTool::RemoveEndExDir(folder);
    return folder + L"/" + kTempFolderName + L"/";
}

// Existing files are never overwritten.
bool isExistingFile(const std::string& path)
{
    return CZKTLFileTool::IsFileExist(CZKTLStrTool::CvtAnsiToWStr(path));
}

}  // namespace

bool CZKCSOutlineCvt::RunOutlineCvt(const std::string& input, const std::string& output, bool byMesh)
{
    if (output.empty())
        return fail(L"no output file given");
    // Checked before the long conversion as well as when writing.
    if (std::wstring fault = NewFileFault(output); !fault.empty())
        return fail(std::move(fault));
    // Set before the walk, because OnDealGeo passes this cache to the material conversions that
    // write textures.
    m_textureCache.dir = tempFolder();
    CZKTLFileTool::CreateAbsentDir(m_textureCache.dir);

    CZKTLGeoTool::IterZkg(CZKTLStrTool::CvtAnsiToWStr(input), this);
    if (!ReadWhole())
        return fail(L"cannot read " + CZKTLStrTool::CvtAnsiToWStr(input));
    if (m_matMap.empty() && m_includeMap.empty())
        return fail(L"no triangle or line geometry");
    if (!BuildOutline(byMesh) || !WriteOutput(output))
        return false;
    CZKTLFileTool::DeleteDirIfExsit(m_textureCache.dir);
    return true;
}

void CZKCSOutlineCvt::OnBegin(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head, ZKSmartZkg::CZKLGBlockReader* /*reader*/,
                              std::uint32_t compTotal)
{
    // WriteOutput reuses this head for the new file and changes only its name.
    m_head = head;
    m_compTotal = compTotal;
}

bool CZKCSOutlineCvt::OnComp(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, std::uint32_t /*index*/, bool& /*stop*/)
{
    ++m_compsRead;
    return true;
}

// Counts geometries about to be read, while OnGeoEnd counts those finished. If 5 are asked for and
// 4 finish, ReadWhole reports the input as incomplete.
bool CZKCSOutlineCvt::OnGeo(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/)
{
    ++m_geosAsked;
    return true;
}

void CZKCSOutlineCvt::OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/, const SZKLGZkgAttr& attr,
                                const SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader)
{
    const CZKIMTransf identity;
    ZKSmartPyramid::AttrGeoMap extracted;
    CZKTLGeoTool::HandleGeoExtract(attr, geo, extracted, identity);
    // Fills the maps that go to the renderer. The loop below converts the attributes again to
    // learn which one each material came from.
    CZKTLGeoTool::CvtAttrMapToMatMap(SZKLGZkgAttr(), extracted, m_matMap, m_includeMap, reader, m_textureCache,
                                     m_includeCache, m_includeGeos, false);
    // Called after the maps were filled from `extracted`, so whatever it adds there reaches only
    // the attribute lookup below.
    CZKTLGeoTool::ExtractAttrGeoMapInclude(extracted, reader, m_includeGeos, identity);

    for (const auto& [pairAttr, pairGeo] : extracted) {
        if (!pairGeo.trangles.empty()) {
            SZKTLMat mat;
            CZKTLGeoTool::CvtAttrToMat(pairAttr, mat, reader, m_textureCache);
            // BuildOutline finds materials by value, so this flag has to match the rendered
            // material; a key that differs is not found and its triangles are left out.
            mat.twoSidedFace = true;
            if (m_attrOfMat.count(mat) == 0) {
                SZKLGZkgGeo texture;
                // The texture is fetched now because WriteOutput has no reader. The null test has
                // to stay ahead of the call through `reader`.
                if ((pairAttr.flags & SZKLGZkgAttr::kTexture) && !pairAttr.texture.empty() && reader != nullptr &&
                    reader->GetGeoByIdentification(pairAttr.texture, texture))
                    m_identifiedGeos[pairAttr.texture] = std::move(texture);
                m_attrOfMat.emplace(mat, pairAttr);
            }
        }
        if (!pairGeo.lineSegments.empty()) {
            SZKTLMat mat;
            CZKTLGeoTool::CvtAttrToMat(attr, mat, reader, m_textureCache);
            mat.type = SZKTLMat::kStepLineType;
            m_attrOfMat.emplace(mat, pairAttr);
        }
    }
}

void CZKCSOutlineCvt::OnGeoEnd(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/)
{
    ++m_geosRead;
}

void CZKCSOutlineCvt::OnEnd()
{
    m_walkEnded = true;
}

bool CZKCSOutlineCvt::BuildOutline(bool byMesh)
{
    ZKSmartTool::SZKTLOutlineInput input = ZKSmartTool::MakeOutlineInput(m_matMap, m_includeMap, m_includeCache);
    ZKSmartTool::CZKTLOutlineCvt converter;
    std::map<unsigned, ZKSmartZkg::SZKLGZkgGeoTrangle> visible;
    if (!converter.DealCvt(input.meshes, visible, input.box, byMesh)) {
        const std::wstring tips = converter.GetErrorTips();
        // The converter can fail without giving a text; the fixed one then stands in.
        return fail(tips.empty() ? L"no triangle to render" : tips);
    }

    const CZKIMTransf toMillimetres = ZKIM::GeometryPrimitiveResource::scale_transf(kMetresToMillimetres);
    std::map<SZKLGZkgAttr, SZKLGZkgGeo> byAttr;
    // Goes from material id to material to source attribute. A set whose id or material has no
    // match is skipped.
    for (auto& [id, set] : visible) {
        const auto mat = input.materials.find(id);
        if (mat == input.materials.end())
            continue;
        const auto attr = m_attrOfMat.find(mat->second);
        if (attr == m_attrOfMat.end())
            continue;
        // A vertex at 2.5 becomes 2500, the unit of the file being written.
        set.Transform(toMillimetres);
        auto& trangles = byAttr[attr->second].trangles;
        // The first set for an attribute creates its one triangle list and later sets are
        // appended, so materials that share an attribute end up together.
        if (trangles.empty())
            trangles.emplace_back();
        trangles.front().Append(set);
    }
    m_matMap.clear();
    m_includeMap.clear();
    m_includeCache = {};
    m_includeGeos.clear();
    // The geometry is moved, but the attribute is copied because a map key is const.
    for (auto& [attr, geo] : byAttr)
        m_outputGeo.subGeos.push_back({attr, std::move(geo)});
    return true;
}

bool CZKCSOutlineCvt::WriteOutput(const std::string& output)
{
    // Rendering takes time, so a file may have appeared since RunOutlineCvt looked.
    if (isExistingFile(output))
        return fail(kOutputFileExists);
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head = m_head;
    head.name = kOutputHeadName;
    // Moves the output geometry away, so it can be written only once.
    const ZKSmartTool::Status written = ZKSmartTool::WriteOneCompZkg(output, head, m_identifiedGeos, std::move(m_outputGeo));
    if (!written)
        return fail(CZKTLStrTool::CvtAnsiToWStr(written.reason()));
    return true;
}

bool CZKCSOutlineCvt::fail(std::wstring reason)
{
    m_lastError = std::move(reason);
    return false;
}

bool CZKCSOutlineCvt::ReadWhole() const
{
    // The end flag is needed besides the counts: if the walk never began, all counters are zero
    // and would agree.
    return m_walkEnded && m_compsRead == m_compTotal && m_geosRead == m_geosAsked;
}
