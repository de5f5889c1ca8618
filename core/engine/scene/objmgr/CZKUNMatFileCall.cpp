/*
 * Takes the files met on a folder walk and loads the material files among them into the engine.
 * FoundFile does the work through a chain of early returns, while the folder callbacks keep no
 * state.
 */
#include "core/engine/scene/objmgr/CZKUNMatFileCall.h"

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Xml.h"

namespace ZKSmartUnigine {

bool CZKUNMatFileCall::FoundDir(const std::wstring&, const std::wstring&) {
    return true;
}

void CZKUNMatFileCall::FoundFile(const std::wstring& dir, const std::wstring& fileName) {
    std::wstring extension = CZKTLFileTool::GetExtName(fileName);
    CZKTLStrTool::MakeLower(extension);
    if (extension != L".mat") return;
    // The two parts are joined without a separator, so dir has to end with one.
    const std::wstring relative = m_context->GetEngineMgr()->GetDataRelativePath(dir + fileName);
    if (relative.empty()) return;
    const std::string path = CZKTLStrTool::CvtWStrToUtf8(relative);
    const Unigine::Ptr<Unigine::Xml> xml = Unigine::Xml::create();
    if (!xml->load(path.c_str())) return;
    // The GUID is read from the XML first, so a material already registered is never loaded a
    // second time.
    const std::string guid = xml->getArg("guid");
    if (guid.empty()) return;
    Unigine::Materials* materials = Unigine::Materials::get();
    if (materials->findMaterialByGUID(Unigine::UGUID(guid.c_str()))) return;
    materials->loadMaterial(path.c_str());
}

void CZKUNMatFileCall::LeaveDir(const std::wstring&) {}

}  // namespace ZKSmartUnigine
