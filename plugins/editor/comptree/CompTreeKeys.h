#pragma once

#include <Qt>
#include <QString>

// The names, record keys, item kinds, icons and parameters of the editor's trees.
namespace Terrix {

inline const char* const kEditorCompMgrName = "EDITORCOMP_MGR";
inline const char* const kSdkMgrName = "SDKMgr";
inline const char* const kViewControllerMgrName = "VIEWCONTROLLER_MGR";

// Every tree item carries its record, a QVariantMap, under this role.
constexpr int kItemRecordRole = Qt::UserRole + 1;

namespace ItemKey {
inline const QString kName = QStringLiteral("text1");
inline const QString kGuid = QStringLiteral("text2");
inline const QString kNodeType = QStringLiteral("nodeType");
inline const QString kImage = QStringLiteral("image1");
inline const QString kBimGuid = QStringLiteral("bimGuid");
inline const QString kBimModeComp = QStringLiteral("bimModeComp");
inline const QString kGisIndex = QStringLiteral("gisIndex");
inline const QString kCloneDescendant = QStringLiteral("CloneDescendant");
}  // namespace ItemKey

namespace NodeType {
inline const QString kItem = QStringLiteral("item");
inline const QString kBimProj = QStringLiteral("bimProj");
inline const QString kVxmProj = QStringLiteral("vxmProj");
inline const QString kFolder = QStringLiteral("Type_Folder");
inline const QString kBimMode = QStringLiteral("Type_BimMode");
inline const QString kSimplifyMode = QStringLiteral("Type_SimplifyMode");
}  // namespace NodeType

namespace ItemIcon {
inline const QString kFolder = QStringLiteral("qrc:/EditorAddin/qmls/images1/bar_ic_default.png");
inline const QString kBim = QStringLiteral("qrc:/EditorAddin/qmls/images1/bar_ic_bim.png");
inline const QString kComp = QStringLiteral("qrc:/EditorAddin/qmls/images1/bar_ic_default_circle.png");
inline const QString kVxm = QStringLiteral("qrc:/EditorAddin/qmls/images1/bar_ic_vxm.png");
}  // namespace ItemIcon

namespace CompParam {
inline const QString kUiOrder = QStringLiteral("UiOrder");
inline const QString kChildren = QStringLiteral("PA_Children");
inline const QString kGisIndex = QStringLiteral("Pa_GisCompIndex");
inline const QString kBindBimProj = QStringLiteral("PA_BindBimProj");
inline const QString kCsPosition = QStringLiteral("Pa_CSPosition");
// Of a sub-project's model: the component that holds the sub-project.
inline const QString kSubProjCompId = QStringLiteral("Pa_SubProjCompID");
}  // namespace CompParam

}  // namespace Terrix
