/*
 * Packs the sample city block and turns the package into two linked projects in a project store.
 * The work runs one way: a folder with the model and its attribute database is zipped, the zip is
 * imported into a model project, and that project is attached to the BIM project. A failing step
 * fills the caller's reason and ends the work. Once the director has been obtained, it is freed on
 * success and on failure alike.
 */
#include "tools/console_samples/DemoBimProject.h"

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBDirector.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zipworks/ZipWorks.h"
#include "platform/zkimdb/CZKIMDBWriter.h"
#include "tools/console_samples/SampleInputs.h"

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kBimName = L"Demo BIM";
constexpr const wchar_t* kModelName = L"City block";
// The floor every component of the sample city block stands on.
constexpr const wchar_t* kFloor = L"F1";

// Paths and texts as the store takes them: UTF-8 widened.
std::wstring Wide(const fs::path& path) {
    return CZKTLStrTool::CvtUtf8ToWStr(path.string());
}

ZKSmartFormat::SZKFTGuid GuidOf(const char* text) {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(Wide(text));
    return guid;
}

// The package's native model file and its attribute database with the floor,
// zipped into "<folder>.vxm".
bool WritePackage(const fs::path& folder, fs::path& package, std::string& reason) {
    // The error code is not the check here: a folder that cannot be made shows as the failed model
    // write next, which brings its own reason.
    std::error_code error;
    fs::create_directories(folder, error);
    if (!WriteSampleCityBlock((folder / "EngExp.zkg").string(), reason)) return false;
    ZKIMEXPIMP::Interface::CZKIMDBWriter database;
    // Close belongs to the condition, so packing starts only after the database has been closed
    // successfully.
    if (!database.Create(Wide(folder / "Project.zkim")) || !database.AddFloor(kFloor, kFloor) ||
        !database.Close()) {
        reason = "the package's attribute database cannot be written in " + folder.string();
        return false;
    }
    package = folder.string() + ".vxm";
    // The archive lies beside the folder (city_block.vxm next to city_block), so the zip cannot
    // take itself in.
    ZipInterface::CZipWorks* zip = ZipInterface::CZipWorks::CreateInstance();
    const bool zipped = zip->Zip(folder.string(), package.string());
    if (!zipped)
        reason = "the package " + package.string() +
                 " cannot be written: " + ZipInterface::CZipWorks::GetLastErrorText();
    ZipInterface::CZipWorks::ReleaseInstance();
    return zipped;
}

// The converter's import of a package into a new model project, then the
// model manager's attachment of that project to the BIM project.
bool ConvertAndAttach(ZKSmartDB::IZKDBProjMgr& projects, const fs::path& root, const fs::path& package,
                      const SDemoBimPlace& place, std::string& reason) {
    const ZKIM::GeometryPrimitiveResource::CZKIMPosition centre(place.longitude, place.latitude,
                                                                place.height);
    // Call it directly after the failing call, because it reads the manager's last error at that
    // moment. It returns false so that callers can return its result.
    const auto failed = [&](const std::string& what) {
        reason = what + ": " + CZKTLStrTool::CvtWStrToUtf8(projects.GetLastError());
        return false;
    };
    ZKSmartDB::IZKDBProj* bim =
        projects.CreateProj(GuidOf(kDemoBimGuid), kBimName, L"BIM", centre, Wide(root));
    // The manager is checked here because the attachment below uses it without asking again.
    if (!bim || !bim->GetBimMgr()) return failed("the BIM project cannot be made");
    ZKSmartDB::IZKDBProj* model =
        projects.CreateProj(GuidOf(kDemoBimModelGuid), kModelName, L"MODEL", centre, Wide(root));
    if (!model) return failed("the model project cannot be made");
    ZKSmartDB::SZKDBImptZkgOpt options;
    options.setProjInfo = 1;
    options.threadCount = 2;
    if (!model->ImportVxmAsModel(Wide(package), options, nullptr))
        return failed("the package " + package.string() + " cannot be imported");
    // The attachment names the model by guid and root folder, not by this object, so the model is
    // saved first.
    if (!projects.SaveChange()) return failed("the model project cannot be saved");
    if (!bim->GetBimMgr()->AddBimProjByCopy(GuidOf(kDemoBimModelGuid), Wide(root)))
        return failed("the model cannot be attached to the BIM project");
    return projects.SaveChange() || failed("the BIM project cannot be saved");
}

}  // namespace

bool WriteDemoBimProject(const fs::path& projects, const fs::path& scratch, const SDemoBimPlace& place,
                         std::string& reason) {
    fs::path package;
    if (!WritePackage(scratch / "city_block", package, reason)) return false;
    // The director is obtained only after the package exists, so a failed package leaves no store
    // to close.
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    // Without a service address: the projects stay local.
    bool written = director->InitProjMgr(std::wstring());
    if (written) {
        director->GetProjMgr()->SetUpdateOnOpen(false);
        written = ConvertAndAttach(*director->GetProjMgr(), projects, package, place, reason);
    } else {
        reason = "the project store cannot start";
    }
    // Closes the stores before the seed reads the folders.
    ZKSmartDB::FreeIDBDirector();
    return written;
}
