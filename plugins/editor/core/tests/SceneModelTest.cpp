// The scene model palette in the editor tab: a 3D file imported as a model
// template is listed after water and mask with the number of components that
// use it, the preview of a placement not counted; a click in the view places
// it; a look-alike mark is no template; a removed template stays unlisted; a
// file that cannot be imported adds nothing and leaves no busy box; only the
// current project's notifications change a count.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBMod.h"
#include "framework/kernel/ICommandMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CModelData.h"
#include "plugins/editor/core/CSceneModel.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/qt/QtTestApp.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

constexpr int kPlaceTimeoutMs = 30000;

Terrix::CSceneModel* Palette() {
    auto* controllers = BIZHUB::FindMgr<Terrix::CViewControllerMgr>("VIEWCONTROLLER_MGR");
    return controllers ? controllers->getController<Terrix::CSceneModel>() : nullptr;
}

Terrix::CModelData* Entry(int index) {
    const QList<QObject*> models = Palette()->models();
    return index < models.size() ? qobject_cast<Terrix::CModelData*>(models[index]) : nullptr;
}

QStringList Names() {
    QStringList names;
    for (QObject* entry : Palette()->models()) names << entry->property("name").toString();
    return names;
}

ZKSmartDB::CZKDBMod* SceneObject(const QString& uid) {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(uid.toStdWString());
    return ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetMod(guid);
}

QWidget* EngineWidget() {
    auto* contexts = BIZHUB::FindMgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
    return contexts ? contexts->GetUnigineWidget()->GetWidget() : nullptr;
}

class SceneModel : public ContentTab {
protected:
    // The palette as a new project has it: the templates other suites imported are unlisted.
    void SetUp() override {
        ContentTab::SetUp();
        if (!Palette()) return;
        Palette()->updateSceneModel();
        for (int left = Palette()->models().size() - 2; left > 0; --left) {
            Palette()->remove(2);
            Palette()->updateSceneModel();
        }
    }
};

}  // namespace

TEST_F(SceneModel, TemplatesAreListedWithTheirUseAndPlacedByAClick) {
    ASSERT_NE(Palette(), nullptr);
    auto* comps = BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
    ASSERT_TRUE(Click("tool_场景模型"));
    EXPECT_EQ(Names(), (QStringList{"水体", "掩膜"}));
    EXPECT_EQ(Entry(0)->icon(), "qrc:/EditorAddin/qmls/images1/SceneModel/water.png");

    ASSERT_TRUE(Type("sceneTemplateFile", ZK_FBX_MODEL));
    ASSERT_TRUE(Type("sceneTemplateName", "路灯"));
    ASSERT_TRUE(Click("sceneImportTemplate"));
    ASSERT_EQ(Names(), (QStringList{"水体", "掩膜", "路灯"})) << Projects()->LastError().toStdString();
    const QString uid = Entry(2)->uid();
    EXPECT_EQ(Entry(2)->refCount(), 0);
    EXPECT_FALSE(Entry(2)->file().isEmpty());
    ZKSmartDB::CZKDBMod* object = SceneObject(uid);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetValue(L"Param_Name"), L"路灯");

    // Only the exact mark makes a template.
    object->SetValue(L"pa_fbxType", L"FBX_IMPTemplate2");
    Palette()->updateSceneModel();
    EXPECT_EQ(Names(), (QStringList{"水体", "掩膜"}));
    object->SetValue(L"pa_fbxType", L"FBX_IMPTemplate");
    Palette()->updateSceneModel();
    ASSERT_EQ(Names(), (QStringList{"水体", "掩膜", "路灯"}));

    // The preview that follows the pointer is no use of the template; a click in the view is.
    ASSERT_TRUE(Click("scenePlace2"));
    EXPECT_FALSE(comps->GetPendingCompGuids().isEmpty()) << "the placement runs";
    EXPECT_EQ(Entry(2)->refCount(), 0);
    EXPECT_EQ(Item("localModelView")->property("currentIndex").toInt(), 2);
    QWidget* view = EngineWidget();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center() + QPoint(150, 0));
    ASSERT_TRUE(waitUntil([] { return Entry(2)->refCount() == 1; }, kPlaceTimeoutMs)) << Entry(2)->refCount();
    ASSERT_TRUE(Click("sceneCancel2"));
    EXPECT_TRUE(comps->GetPendingCompGuids().isEmpty()) << "the placement ended";
    EXPECT_EQ(Entry(2)->refCount(), 1);

    // The model library's placement selects the template's entry, or none for an unknown template.
    Palette()->startPlacing(uid);
    EXPECT_EQ(Item("localModelView")->property("currentIndex").toInt(), 2);
    Palette()->startPlacing("7f2c54d0-0000-4000-8000-000000000000");
    EXPECT_EQ(Item("localModelView")->property("currentIndex").toInt(), 3);
    QORA::GetFramework()->GetCommandMgr()->StopAllJobs();

    // A removed template keeps its scene object but is no template any more.
    ASSERT_TRUE(Click("sceneRemove2"));
    EXPECT_EQ(Names(), (QStringList{"水体", "掩膜"}));
    EXPECT_EQ(SceneObject(uid)->GetValue(L"pa_fbxType"), L"");
    Palette()->updateSceneModel();
    EXPECT_EQ(Names(), (QStringList{"水体", "掩膜"}));
    ASSERT_TRUE(Click("tool_场景模型"));
}

TEST_F(SceneModel, AFailedImportClosesTheBusyBoxAndRenamingKeepsTheFixedEntries) {
    Terrix::CEditorContextMgr* context = Terrix::FindEditorContext();
    ASSERT_NE(context, nullptr);
    QSignalSpy opened(context, &Terrix::CEditorContextMgr::sigOpenBusyDialog);
    QSignalSpy closed(context, &Terrix::CEditorContextMgr::sigCloseBusyDialog);
    Palette()->updateSceneModel();
    const QStringList names = Names();
    Palette()->importModel("/no/such/model.fbx", "无");
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Names(), names);

    Palette()->importModel(ZK_FBX_MODEL, "长椅");
    ASSERT_EQ(Names().size(), names.size() + 1);
    const int last = Names().size() - 1;
    const QString uid = Entry(last)->uid();
    // A component made without telling is counted once the current project's notification names it.
    auto* comps = BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
    QORA::UNIGINE::IComp* made = comps->CreateFbxComp(TabProject(), uid, CZKIMTransf(), false);
    ASSERT_NE(made, nullptr) << comps->LastError().toStdString();
    Palette()->OnCompAdded("7f2c54d0-0000-4000-8000-000000000001", {made->GetGuid()});
    EXPECT_EQ(Entry(last)->refCount(), 0) << "another project's notification counts nothing";
    Palette()->OnCompAdded(TabProject(), {made->GetGuid()});
    EXPECT_EQ(Entry(last)->refCount(), 1);

    Palette()->updateName(last, "石凳");
    EXPECT_EQ(Entry(last)->name(), "石凳");
    EXPECT_EQ(SceneObject(uid)->GetValue(L"Param_Name"), L"石凳");
    Palette()->updateName(1, "别的");
    Palette()->remove(0);
    Palette()->remove(1);
    EXPECT_EQ(Names().mid(0, 2), (QStringList{"水体", "掩膜"}));
    Palette()->remove(last);
    EXPECT_EQ(SceneObject(uid)->GetValue(L"pa_fbxType"), L"");
}
