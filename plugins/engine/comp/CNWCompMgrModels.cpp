// Creation of model, BIM-mode, simplified-model and copied components.
#include <memory>
#include <set>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/CZKDBModPrimitives.h"
#include "core/db/model/CZKDBModRes.h"
#include "core/tool/formats/convert/CZKTLGltfCvt.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompKinds.h"
#include "plugins/engine/comp/CompProjects.h"
#include "plugins/engine/comp/CompTree.h"
#include "plugins/engine/comp/ZkgImportOptions.h"

namespace QORA {
namespace UNIGINE {

namespace {

// Builds model components from glTF files, converted source files, existing clusters, another
// project or imported data, and copies whole component trees. A typical creator resolves the
// project, makes the database component, attaches scene objects, sets name and placement,
// registers the wrapper and then notifies. Scene objects come in two sorts: clusters, which
// components share, and objects that a component owns alone, which cloning has to duplicate. The
// public operations take the registry lock; CreateFbxCompSilently and CloneTree count on it being
// held.
const std::wstring kMeshKind = L"MESH";
const std::wstring kFbxType = L"pa_fbxType";
const QString kFbxDefaultName = QStringLiteral("FBX构件");
const std::wstring kNameValue = L"Param_Name";

// Imports the glTF files as mesh scene objects of the component; the merged
// border of those made goes to the component.
void AddMeshes(ZKSmartDB::IZKDBProj* project, ZKSmartDB::IZKDBComp* dbComp, const std::vector<std::wstring>& files)
{
    // Starts empty and grows with each mesh made. A file that does not import is skipped, so the
    // component can end up with fewer meshes than files, and its border covers only those made.
    ZKSmartPyramid::SZKTLBorderInfo border;
    for (const std::wstring& file : files) {
        ZKSmartDB::CZKDBMod* mesh = project->ImportGltfFile(file, kMeshKind);
        if (!mesh) continue;
        mesh->AddComp(dbComp);
        ZKSmartPyramid::SZKTLBorderInfo meshBorder;
        mesh->GetBorderInfo(meshBorder);
        CZKTLGeoTool::AddBorderInfo(border, meshBorder);
    }
    dbComp->SetBorderInfo(border);
}

// The file name after the last "/" without its last four characters.
QString ModelName(const QString& sourceFile)
{
    // For D:/in/pump.fbx the last slash is at index 5, mid(6) gives pump.fbx and chopping four
    // characters leaves pump. Without a slash lastIndexOf gives -1, so the whole text is taken.
    // Names under four characters stay whole.
    QString name = sourceFile.mid(sourceFile.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() >= 4) name.chop(4);
    return name;
}

// The scene object a copied component owns alone, for the kinds each
// component has its own of; null for the others.
std::unique_ptr<ZKSmartDB::CZKDBMod> OwnCopy(const ZKSmartDB::CZKDBMod& mod)
{
    // The kind is decided by the type text, so the static_cast below relies on kPrimitives being
    // carried only by CZKDBModPrimitives. Resource and mesh objects are copied through their saved
    // description instead.
    const std::wstring type = mod.GetType();
    if (type == ZKSmartDB::ModType::kPrimitives)
        return static_cast<const ZKSmartDB::CZKDBModPrimitives&>(mod).CopyShape();
    std::unique_ptr<ZKSmartDB::CZKDBMod> made;
    if (type == ZKSmartDB::ModType::kRes)
        made = std::make_unique<ZKSmartDB::CZKDBModRes>();
    else if (type == ZKSmartDB::ModType::kMesh)
        made = std::make_unique<ZKSmartDB::CZKDBModMesh>();
    else
        return nullptr;
    ZKSmartTool::CZKTLJson description;
    mod.SaveInfo(description);
    made->LoadInfo(description);
    return made;
}

}  // namespace

IComp* CNWCompMgr::CreateMeshComp(const QString& projGuid, const QStringList& gltfFiles, const QString& name,
                                  bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateComp(context.dbProject);
    if (!dbComp) return RefuseByDb(context.dbMgr);
    std::vector<std::wstring> files;
    for (const QString& file : gltfFiles) files.push_back(file.toStdWString());
    AddMeshes(context.dbProject, dbComp, files);
    dbComp->RebuildAss();
    // Set on the database component before a wrapper exists, so the name is in place when Register
    // wraps it and the added notice goes out.
    dbComp->SetName(name.toStdWString());
    CNWComp* comp = Register(projGuid, dbComp);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

IComp* CNWCompMgr::ImportModelComp(const QString& projGuid, const QString& sourceFile, const QString& outFolder,
                                   const CZKIMTransf& transf, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    std::vector<std::wstring> names;
    ZKSmartTool::CZKTLGltfCvt converter;
    // Converted before the component is created, so a source that cannot be converted leaves no
    // empty component in the project.
    if (!converter.Cvt3DFileToGltf(sourceFile.toStdWString(), outFolder.toStdWString(), names))
        return Refuse(QStringLiteral("cannot convert ") + sourceFile);
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateComp(context.dbProject);
    if (!dbComp) return RefuseByDb(context.dbMgr);
    std::vector<std::wstring> files;
    // Joined without adding a separator: D:/out/ and a.gltf give D:/out/a.gltf, while D:/out would
    // give D:/outa.gltf. The folder text therefore has to bring its own.
    for (const std::wstring& name : names) files.push_back(outFolder.toStdWString() + name);
    AddMeshes(context.dbProject, dbComp, files);
    dbComp->SetTransf(transf);
    dbComp->RebuildAss();
    dbComp->SetName(ModelName(sourceFile).toStdWString());
    CNWComp* comp = Register(projGuid, dbComp);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

// Shared part of the two FBX creators: it registers the component but leaves the added notice and
// the lock to them. A failure is kept by Refuse or RefuseByDb and comes back as null.
IComp* CNWCompMgr::CreateFbxCompSilently(const QString& projGuid, const QString& clusterGuid,
                                         const CZKIMTransf& transf)
{
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject) return Refuse(NotLoaded(projGuid));
    ZKSmartDB::IZKDBProjMgr* dbMgr = context.dbProject->GetProjMgr();
    if (!dbMgr) return Refuse(NotLoaded(projGuid));
    // The cast gives null both when there is no such scene object and when it is not a cluster, so
    // the two cases share one reason.
    auto* cluster = dynamic_cast<ZKSmartDB::CZKDBModCluster*>(dbMgr->GetMod(GuidOf(clusterGuid)));
    if (!cluster) return Refuse(QStringLiteral("no cluster ") + clusterGuid);
    ZKSmartDB::IZKDBComp* dbComp = dbMgr->CreateCompByMod(cluster, context.dbProject);
    if (!dbComp) return RefuseByDb(dbMgr);
    const std::wstring name = cluster->GetValue(kNameValue);
    // A cluster without a name value still yields a named component, through the default.
    dbComp->SetName(name.empty() ? kFbxDefaultName.toStdWString() : name);
    dbComp->SetType(kFbxType);
    // The component joins the cluster's users; the cluster is neither copied nor owned by it, so
    // several components can show the same one.
    cluster->AddComp(dbComp);
    dbComp->SetTransf(transf);
    return Register(projGuid, dbComp);
}

IComp* CNWCompMgr::CreateFbxComp(const QString& projGuid, const QString& clusterGuid, const CZKIMTransf& transf,
                                 bool notify)
{
    Lock lock(m_registryMutex);
    IComp* comp = CreateFbxCompSilently(projGuid, clusterGuid, transf);
    if (comp) NotifyAdded(projGuid, comp, notify);
    return comp;
}

IComp* CNWCompMgr::CreatePendingFbxComp(const QString& projGuid, const QString& clusterGuid,
                                        const CZKIMTransf& transf)
{
    Lock lock(m_registryMutex);
    IComp* comp = CreateFbxCompSilently(projGuid, clusterGuid, transf);
    if (!comp) return nullptr;
    // Hidden, listed as pending and not announced, unlike the result of CreateFbxComp.
    // DeletePendingComps removes such components together with their list entries.
    static_cast<CNWComp*>(comp)->GetDbComp()->SetDisplayFlag(false);
    m_pendingCompGuids.append(comp->GetGuid());
    return comp;
}

IComp* CNWCompMgr::CreateSimplifyModeComp(const QString& projGuid, const QString& sourceProjGuid, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    // The source has to open, but only its name is used here; no scene object of it is attached to
    // the new component.
    ZKSmartDB::IZKDBProj* source = context.dbMgr->OpenProj(GuidOf(sourceProjGuid), std::wstring());
    if (!source) return RefuseByDb(context.dbMgr);
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateCompByGuid(GuidOf(NewCompGuid()), context.dbProject);
    if (!dbComp) return RefuseByDb(context.dbMgr);
    // Named before it is registered, as the observers of the name are told.
    auto comp = std::make_shared<CNWComp>(dbComp, this);
    comp->SetInnerType(CompKinds::kSimplifyMode);
    comp->SetName(QString::fromStdWString(source->GetName()), true);
    m_registry.Insert(projGuid, comp->GetGuid(), comp);
    NotifyAdded(projGuid, comp.get(), notify);
    return comp.get();
}

void CNWCompMgr::ImportZkgDataComps(const QString& projGuid, const SZkgModelData* data, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !data) return;
    // Ordered by pointer value, so the GUIDs in the notice follow no import order.
    std::set<ZKSmartDB::IZKDBComp*> created;
    context.dbProject->ImportZkgData(data->comps, data->textures, ZkgImportOptions(ZkgImportTarget::ProjectData),
                                     created);
    QStringList guids;
    for (ZKSmartDB::IZKDBComp* dbComp : created) guids.append(Register(projGuid, dbComp)->GetGuid());
    if (notify) NotifyObservers([&](ICompObserver* o) { o->OnZkgCompsImported(projGuid, guids); });
}

void CNWCompMgr::CloneTree(ZKSmartDB::IZKDBProjMgr* dbMgr, IComp* source, QMap<QString, IComp*>& copies)
{
    const QString projGuid = source->GetProjectGuid();
    WalkCompTree(static_cast<CNWComp*>(source)->GetDbComp(), [&](ZKSmartDB::IZKDBComp* original) {
        ZKSmartDB::IZKDBComp* copy = dbMgr->CloneComp(original);
        // Leaves only this callback, not CloneTree; a component that could not be cloned is simply
        // absent from copies.
        if (!copy) return;
        const std::set<ZKSmartFormat::SZKFTGuid> assGuids = original->GetAssGuidSet();
        for (const ZKSmartFormat::SZKFTGuid& assGuid : assGuids) {
            ZKSmartDB::CZKDBMod* mod = dbMgr->GetMod(assGuid);
            if (!mod) continue;
            const std::wstring type = mod->GetType();
            if (type == ZKSmartDB::ModType::kCluster) {
                // The cluster is shared instead of duplicated: the copy takes the original's
                // placement and is added as a further user, with no OwnCopy.
                copy->SetTransf(original->GetTransf());
                mod->AddComp(copy);
                continue;
            }
            std::unique_ptr<ZKSmartDB::CZKDBMod> made = OwnCopy(*mod);
            if (!made) continue;
            // The object was made from the original's data, so its GUID and component links are
            // replaced before it is added. Otherwise two scene objects could carry one GUID, or
            // the copy could still refer to the original component.
            made->SetGuid(GuidOf(QString::fromStdWString(CZKTLStrTool::GetNewWGuid())));
            made->ClearAllComp();
            made->AddComp(copy);
            // Until this release an early exit would free the object; from here on it belongs to
            // the database side.
            dbMgr->AddMod(copy->GetProj(), made.release());
        }
        copy->RebuildAss();
        // Keyed by the source GUID with the new component as value, which is why CloneComps can
        // send the keys of copies as the source GUIDs.
        copies.insert(GuidText(original->GetGuid()), Register(projGuid, copy));
    });
}

QMap<QString, IComp*> CNWCompMgr::CloneComps(const QStringList& guids, bool notify)
{
    Lock lock(m_registryMutex);
    QMap<QString, IComp*> copies;
    ZKSmartDB::IZKDBProjMgr* dbMgr = CompProjects::DbProjMgr();
    if (!dbMgr) return copies;
    const QList<IComp*> sources = m_registry.CollectByGuids(guids);
    QString projGuid;
    for (IComp* source : sources) {
        projGuid = source->GetProjectGuid();
        CloneTree(dbMgr, source, copies);
    }
    const QStringList sourceGuids = copies.keys();
    // When nothing could be copied no notice goes out, and the caller sees an empty map.
    if (notify && !copies.isEmpty())
        NotifyObservers([&](ICompObserver* o) { o->OnCompsCloned(projGuid, sourceGuids); });
    return copies;
}

}  // namespace UNIGINE
}  // namespace QORA
