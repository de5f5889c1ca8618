/*
 * Reads and writes the map that a tree item stores under one data role, and fills such maps from
 * components, database projects or plain values. A fill function sets its own keys in the caller's
 * map and leaves the others as they were; a null component or project leaves the map untouched.
 * NewRecordItem then turns a filled map into an item, which the caller owns until it is added to a
 * model.
 */
#include "plugins/editor/comptree/ItemMap.h"

#include <QStandardItem>

#include "core/db/base/IZKDBProj.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/DbGuids.h"
#include "plugins/editor/core/web/CSDKMgr.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

namespace {

QString ProjName(ZKSmartDB::IZKDBProj* project, const QString& name) {
    return name.isEmpty() ? QString::fromStdWString(project->GetName()) : name;
}

}  // namespace

QString GetItemMapValue(const QStandardItem* item, const QString& key) {
    if (!item) return {};
    const QVariant value = item->data(kItemRecordRole).toMap().value(key);
    // A value that has no text form reads as empty, the same as a missing key.
    return value.canConvert<QString>() ? value.toString() : QString();
}

void SetItemMapValue(QStandardItem* item, const QString& key, const QString& value) {
    if (!item) return;
    // data() returns a copy, so the changed map has to be set back. For an item in a model this
    // signals a data change, which ItemGuidIndex follows; a new GUID makes it read the tree again.
    QVariantMap map = item->data(kItemRecordRole).toMap();
    map.insert(key, value);
    item->setData(map, kItemRecordRole);
}

QStandardItem* NewRecordItem(const QVariantMap& map) {
    auto* item = new QStandardItem;
    item->setData(map, kItemRecordRole);
    return item;
}

QString SdkProjectName(const QString& projGuid) {
    CSDKMgr* sdk = FindMgr<CSDKMgr>(kSdkMgrName);
    return sdk ? sdk->getBimProjName(projGuid) : QString();
}

void FillCompItemMap(QORA::UNIGINE::IComp* comp, QVariantMap& map) {
    if (!comp) return;
    const QString inner = comp->GetInnerType();
    map[ItemKey::kGuid] = comp->GetGuid();
    map[ItemKey::kName] = comp->GetName();
    map[ItemKey::kNodeType] = inner.isEmpty() ? NodeType::kItem : inner;
    const bool bimMode = comp->IsBimMode();
    // Folder wins over BIM mode: a BIM-mode folder shows the folder icon but still gets the BIM
    // keys below.
    map[ItemKey::kImage] = comp->IsFolder() ? ItemIcon::kFolder : bimMode ? ItemIcon::kBim : ItemIcon::kComp;
    if (!bimMode) return;
    const QString bimGuid = comp->GetParam(CompParam::kBindBimProj);
    map[ItemKey::kBimGuid] = bimGuid;
    const QString sdkName = SdkProjectName(bimGuid);
    // The SDK's project name replaces the component name set above, which remains when the SDK
    // gives none.
    if (!sdkName.isEmpty()) map[ItemKey::kName] = sdkName;
}

void FillGisCompItemMap(QORA::UNIGINE::IComp* comp, QVariantMap& map) {
    FillCompItemMap(comp, map);
    if (!comp) return;
    const QString index = comp->GetParam(CompParam::kGisIndex);
    // Without an index the key is not written, so readers get empty text through GetItemMapValue.
    if (!index.isEmpty()) map[ItemKey::kGisIndex] = index;
}

void FillProjItemMap(ZKSmartDB::IZKDBProj* project, const QString& bimModeComp, const QString& name,
                     QVariantMap& map) {
    if (!project) return;
    const bool bim = project->GetType() == L"BIM";
    map[ItemKey::kGuid] = ProjGuidText(project);
    map[ItemKey::kName] = ProjName(project, name);
    map[ItemKey::kNodeType] = bim ? NodeType::kBimProj : NodeType::kItem;
    // Other projects get an empty value, not a missing key, so a reused map cannot keep an earlier
    // component.
    map[ItemKey::kBimModeComp] = bim ? bimModeComp : QString();
    map[ItemKey::kImage] = ItemIcon::kBim;
}

void FillVxmProjItemMap(ZKSmartDB::IZKDBProj* project, const QString& name, QVariantMap& map) {
    if (!project) return;
    const std::wstring type = project->GetType();
    // These three types make a VXM project node; a project of type "BIM", for example, becomes a
    // plain item here but keeps the VXM icon.
    const bool model = type == L"MODEL" || type == L"3DTILES" || type == L"DWG";
    map[ItemKey::kGuid] = ProjGuidText(project);
    map[ItemKey::kName] = ProjName(project, name);
    map[ItemKey::kNodeType] = model ? NodeType::kVxmProj : NodeType::kItem;
    map[ItemKey::kImage] = ItemIcon::kVxm;
}

void FillPlainItemMap(const QString& guid, const QString& name, const QString& kind, QVariantMap& map) {
    map[ItemKey::kGuid] = guid;
    map[ItemKey::kName] = name;
    map[ItemKey::kNodeType] = kind;
    map[ItemKey::kImage] = ItemIcon::kFolder;
}

}  // namespace Terrix
