/*
 * Makes the inputs for conversion tests: a saved project under a store root, a model file holding
 * one box, and an export uploaded to the service. The three public functions do not depend on each
 * other, and each reports failure as false with a text in reason. The project and upload functions
 * each use a project manager of their own that lasts for the one call.
 */
#include "testing/conversion/ConversionFixtures.h"

#include <map>
#include <memory>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/zkg/SZKLGZkgComp.h"
#include "testing/TempDir.h"

namespace {

using ZKSmartDB::CZKDBProjMgr;

ZKSmartFormat::SZKFTGuid guidOf(const QString& text) {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text.toStdWString());
    return guid;
}

// QString turns the wide text into UTF-8, so characters outside ASCII survive in the reason.
std::string narrow(const std::wstring& text) {
    return QString::fromStdWString(text).toStdString();
}

void connectToService(CZKDBProjMgr& mgr, const std::string& serviceUrl, const std::string& token) {
    ZKSmartDB::CZKDBNetAccess* net = mgr.GetNetAccess();
    net->AccessUrl(QString::fromStdString(serviceUrl).toStdWString());
    net->SetReqPrex(L"/v1.0/service");
    net->LoginByToken(QString::fromStdString(token).toStdWString());
}

}  // namespace

bool MakeLocalProject(const QString& root, const QString& guid, const QString& type, std::string& reason) {
    CZKDBProjMgr mgr;
    mgr.SetUpdateOnOpen(false);
    // The project name is the same for each call; the guid and the type are what tell projects
    // apart.
    if (!mgr.CreateProj(guidOf(guid), L"fixture", type.toStdWString(), {}, root.toStdWString())) {
        reason = narrow(mgr.GetLastError());
        return false;
    }
    if (!mgr.SaveChange()) {
        reason = narrow(mgr.GetLastError());
        return false;
    }
    return true;
}

bool WriteBoxZkg(const std::string& path, std::string& reason) {
    ZKSmartZkg::SZKLGZkgGeoTrangle box;
    if (!CZKTLGeoTool::GenerateBoxMesh(ZKIM::GeometryPrimitiveResource::CZKIMVector(1000, 1000, 1000),
                                                      box)) {
        reason = "no box mesh";
        return false;
    }
    // Built from the inside out: the mesh goes into the entry, the entry into the component, and
    // that one component into the file.
    ZKSmartZkg::SZKLGZkgCompGeo entry;
    entry.geo.trangles.push_back(box);
    ZKSmartZkg::SZKLGZkgComp comp;
    comp.name = L"box";
    comp.floorName = L"F1";
    comp.geos.push_back(entry);
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = L"fixture";
    const ZKSmartTool::Status written = ZKSmartTool::WriteZkgFile(path, head, {}, {comp});
    if (!written) reason = written.reason();
    return bool(written);
}

bool PublishModelExport(const std::string& serviceUrl, const std::string& token, const QString& guid,
                        const std::string& exportFile, std::string& reason) {
    CZKDBProjMgr mgr;
    connectToService(mgr, serviceUrl, token);
    auto result = std::make_shared<ZKSmartTool::CZKTLJson>();
    // For guid "abc" this is "/proj_abc/engexp.zkg". The text is used as given, without guidOf, so
    // braces or letter case in it end up in the path.
    const std::wstring remote = L"/proj_" + guid.toStdWString() + L"/engexp.zkg";
    // get() blocks until the upload has its result, so mgr is still alive while it runs. An empty
    // text means success.
    const std::wstring error =
        mgr.GetNetAccess()->QuickUploadFileAry({remote}, {QString::fromStdString(exportFile).toStdWString()}, result).get();
    reason = narrow(error);
    return error.empty();
}
