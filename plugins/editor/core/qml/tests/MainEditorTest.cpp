// The editor's QML pages as a user meets them: MainEditor.qml from the
// compiled resource file in a window on a virtual X server, over recording
// stand-ins of the controllers, with synthesized clicks and keys and
// screenshots; any QML or Qt warning fails the test.
#include <gtest/gtest.h>

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QResource>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/editorshared/CommonPlugin.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/CMouseArea.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Input.h"

// GoogleTest finds PrintTo through the argument's own namespace, which for Qt's types is the
// global one, so these two stand outside the unnamed namespace. With them a failed EXPECT_EQ
// prints readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Recorded calls contain commas between their arguments, so the list is joined with a bar to keep
// one call apart from the next.
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(" | ").toStdString(); }

namespace {

// Qt::UserRole is 256, so this is 257. The tree items below store their whole record as one map
// under it, while the flat list models further down use 256 itself.
constexpr int kRecordRole = Qt::UserRole + 1;

// What the stand-ins were asked, one line a call: "object.method(arguments)".
class Journal : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void add(const QString& line) { lines << line; }
    // Hands over the lines and leaves the journal empty, so that an expectation sees just the
    // calls made since the previous take. Two takes in a row give the calls and then an empty
    // list.
    QStringList take() {
        QStringList taken;
        taken.swap(lines);
        return taken;
    }
    // Public so that a wait can poll the number of calls without consuming them, which take would
    // do.
    QStringList lines;
};

// A resource list of the terrain controller: entries with an address.
class AddressList : public QAbstractListModel {
    Q_OBJECT

public:
    // A list model has to report no children under a valid parent, or a view could treat its
    // entries as a tree.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : addresses.size(); }
    // The entry as the one role "listData", read for its address.
    QVariant data(const QModelIndex& index, int role) const override {
        // An invalid index has row -1, which must not reach addresses.at().
        if (role != Qt::UserRole || !index.isValid()) return QVariant();
        return QVariantMap{{"addr", addresses.at(index.row())}};
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "listData"}}; }
    Q_INVOKABLE void addModel() {
        // The range is first and last row inclusive, so with two entries the new one is announced
        // as 2 to 2. The announcement has to come before the list changes and endInsertRows after
        // it, since attached views count rows in between.
        beginInsertRows({}, addresses.size(), addresses.size());
        addresses << QString();
        endInsertRows();
    }
    Q_INVOKABLE void delModel(int row) {
        // A row outside the list is ignored before beginRemoveRows, because announcing a removal
        // that cannot happen would put the attached views out of step.
        if (row < 0 || row >= addresses.size()) return;
        beginRemoveRows({}, row, row);
        addresses.removeAt(row);
        endRemoveRows();
    }
    Q_INVOKABLE void setTerAddr(int row, const QString& address) {
        // The row must exist already, as one appended by addModel does. dataChanged is sent
        // without a list of roles, which Qt takes to mean that every role of the row may have
        // changed.
        addresses[row] = address;
        emit dataChanged(index(row), index(row));
    }
    QStringList addresses;
};

// The OpenStreetMap controller, whose invokable's name QML functions cannot take.
class OsmStandIn : public QObject {
    Q_OBJECT

public:
    explicit OsmStandIn(Journal& journal) : m_journal(journal) {}
    Q_INVOKABLE QVariant GetProjCenterPosition() {
        m_journal.add("osmControl.GetProjCenterPosition()");
        // The OSM panel is expected to show this text after its own label, so the two numbers
        // reappear in the check of osmCentre.
        return QString("121.5,31.2");
    }
    Q_INVOKABLE void exportOSMRegion(const QVariant& region) {
        m_journal.add("osmControl.exportOSMRegion(" + region.toString() + ")");
    }

private:
    Journal& m_journal;
};

// The resource imports' progress, whose Clear QML functions cannot take as a name.
class ProgressStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER m_name CONSTANT)
    Q_PROPERTY(double curProg MEMBER m_progress CONSTANT)
    Q_PROPERTY(bool bTerActivity MEMBER m_terrain CONSTANT)
    Q_PROPERTY(bool bPhotoActivity MEMBER m_off CONSTANT)
    Q_PROPERTY(bool bI3SActivity MEMBER m_off CONSTANT)

public:
    // The properties are CONSTANT because their values stay fixed. A binding to a property with
    // neither NOTIFY nor CONSTANT makes the QML engine warn, and TearDown fails on warnings.
    explicit ProgressStandIn(Journal& journal) : m_journal(journal) {}
    Q_INVOKABLE void Clear() { m_journal.add("progModel.Clear()"); }

private:
    Journal& m_journal;
    QString m_name = QStringLiteral("地形导入");
    // The progress bar is later expected to show this number unscaled, as 40.0.
    double m_progress = 40;
    bool m_terrain = true;
    // Serves both bPhotoActivity and bI3SActivity, so the terrain import is the one that appears
    // to be running.
    bool m_off = false;
};

// The roam tool, whose VR switch has a name QML functions cannot take.
class RoamStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(int wanderMode READ wanderMode WRITE setWanderMode NOTIFY wanderModeChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool vr READ vr NOTIFY vrChanged)
    Q_PROPERTY(bool enableOutline READ enableOutline WRITE setEnableOutline NOTIFY enableOutlineChanged)

public:
    explicit RoamStandIn(Journal& journal) : m_journal(journal) {}
    int wanderMode() const { return m_mode; }
    // Stores the mode before it notifies, so a binding that re-reads wanderMode on the signal gets
    // the new value. There is no test for an equal value: writing the same mode again is recorded
    // and signalled too.
    void setWanderMode(int mode) {
        m_mode = mode;
        m_journal.add("physicsTool.wanderMode=" + QString::number(mode));
        emit wanderModeChanged();
    }
    double speed() const { return 0.5; }
    // Records the request and keeps nothing: speed() goes on returning 0.5 and no change is
    // signalled.
    void setSpeed(double speed) { m_journal.add("physicsTool.speed=" + QString::number(speed)); }
    bool vr() const { return false; }
    bool enableOutline() const { return m_outline; }
    void setEnableOutline(bool on) {
        m_outline = on;
        m_journal.add(QString("physicsTool.enableOutline=") + (on ? "true" : "false"));
        emit enableOutlineChanged();
    }
    // The request is only recorded and vr() stays false, so a click on the VR switch is expected
    // to ask for true.
    Q_INVOKABLE void SetVr(const QVariant& on) { m_journal.add("physicsTool.SetVr(" + on.toString() + ")"); }

signals:
    void wanderModeChanged();
    void speedChanged();
    void vrChanged();
    void enableOutlineChanged();

private:
    Journal& m_journal;
    // Starts at 1 so that choosing mode 2 in the roam test is a real change of the marked button.
    int m_mode = 1;
    bool m_outline = false;
};

// The BIM download list: its entries under the role "listData".
class DownloadList : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(double count READ count NOTIFY countChanged)

public:
    explicit DownloadList(Journal& journal) : m_journal(journal) {}
    // Entries are appended to the list before the model is published, so no row insertion or
    // countChanged has to be announced. Appending to it once a view is attached would need both.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : entries.size(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // 256 is Qt::UserRole written out, the same number that roleNames maps to listData. The
        // entry goes out as a QObject pointer, so a delegate reads its properties by name, such as
        // listData.compName.
        return role == 256 && index.isValid() ? QVariant::fromValue(entries.at(index.row())) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{256, "listData"}}; }
    double count() const { return entries.size(); }
    // Records the request and leaves the entry in place, so the row numbers in item names such as
    // bimRemove2 stay valid after a removal is asked for.
    Q_INVOKABLE void delModel(const QString& compID) { m_journal.add("downLoadModel.delModel(" + compID + ")"); }
    // Not owned here. publishAll gives the objects to the view as children, so the pointers are
    // good for as long as that view lives.
    QList<QObject*> entries;

signals:
    void countChanged();

private:
    Journal& m_journal;
};

// The conversion's update list: the models a package may replace, under the role "viewData".
class UpdateList : public QAbstractListModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : entries.size(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // The same scheme as the download list, under another role name: an object pointer whose
        // projName and projGuid the delegate can read.
        return role == 256 && index.isValid() ? QVariant::fromValue(entries.at(index.row())) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{256, "viewData"}}; }
    // Filled by publishAll before the model is published; the objects are children of the view, as
    // the downloads are.
    QList<QObject*> entries;
};

// The custom floors of the floor matching, none yet.
class CustomFloors : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QVariantList curMatchedFloors READ curMatchedFloors CONSTANT)
public:
    // Empty under every parent, so data is never asked for a real row. The role name is still
    // declared for delegates that refer to it.
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    QHash<int, QByteArray> roleNames() const override { return {{256, "listData"}}; }
    QVariantList curMatchedFloors() const { return {}; }
};

// The floor tree, whose categories isolate their components when clicked.
class FloorModel : public NWUTILITY::CTreeModel {
    Q_OBJECT

public:
    explicit FloorModel(Journal& journal) : m_journal(journal) {}
    Q_INVOKABLE void floorXiaoLeiSelect(const QModelIndex& index) {
        // Writes the category's name instead of the index, which would have no stable text. For
        // the item that SetUp adds, the line reads subFloorModel.floorXiaoLeiSelect(1F). An index
        // without a record would give an empty name.
        m_journal.add("subFloorModel.floorXiaoLeiSelect(" + index.data(kRecordRole).toMap().value("name").toString() + ")");
    }

private:
    Journal& m_journal;
};

// A stand-in: a QML object whose functions record their calls, with extra members.
struct StandIn {
    // Serves three times: as the context property the page looks up, as the prefix of the recorded
    // lines, and in the URL that error messages show. Its spelling therefore has to match the QML
    // page exactly, oddities included.
    const char* name;
    // Functions that just record their call. They return undefined, so a function whose result or
    // side effect matters is written out under members instead, as startCompArray is.
    QStringList functions;
    // QML source pasted unchanged into the object's body: properties with their starting values,
    // signals, change handlers and hand-written functions. Several statements on one line need
    // their semicolons.
    QByteArray members;
};

const std::vector<StandIn>& standIns() {
    // Built once and shared by the tests as constant data. The starting values are part of the
    // expectations further down: mouseMode 2 and regionMode 0, for instance, decide which clicks
    // count as a change and so get recorded.
    static const std::vector<StandIn> all = {
        {"editConext",
         {"actionUndo", "actionRedo", "saveProject", "importFBX", "importUnigineRes", "flushSelectType",
          "createBimProj", "flyToComp", "flyToProj"},
         "property int mouseMode: 2; property int selType: 0;"
         "signal sigShowTip(string title, string text); signal sigOpenBusyDialog(int dialogType);"
         "signal sigCloseBusyDialog(int dialogType); property int dialogShownCount: 0;"
         "signal showMenu(); signal hideMenu(); signal showHelp();"
         "onMouseModeChanged: journal.add('editConext.mouseMode=' + mouseMode)"},
        {"viewController", {"flyToSelectComp", "rePosSelectComp", "landingComp", "importExternalSource"}, ""},
        {"bimControl", {"openVxmDialog", "openDWGBIMDialog", "importBimProj", "addBasicModel"}, ""},
        {"regionController", {}, "property int regionMode: 0; onRegionModeChanged: journal.add('regionController.regionMode=' + regionMode)"},
        {"visibleControll", {"updateAllVisible", "updateAllBimProjVisible", "updateVisible", "updateCompVisible"}, ""},
        {"projectController", {"enterSubProject", "leaveSubProject"}, ""},
        {"componentObject", {}, "property string currentComp: 'C-1'"},
        {"compTreeControl",
         {"compSelectionChanged", "doubleClicked", "setSelModel", "setSelState", "addSelectedIndex", "deleteSelections",
          "dragSelections", "copySelections", "groupSelections", "groupSplitSelections"},
         ""},
        {"bimTreeControl",
         {"compSelectionChanged", "doubleClicked", "setSelModel", "setSelState", "deleteSelections", "addSelectedIndex"},
         ""},
        {"subCompControl",
         {"compSelectionChanged", "doubleClicked", "setSelModel", "setSelState", "deleteSelections", "dragSelections",
          "copySelections", "groupSelections", "groupSplitSelections", "addSelectedIndex"},
         ""},
        {"gisTreeControl", {"gisSelectChanged", "doubleClicked", "setSelModel", "deleteSelections"}, ""},
        {"infoCardContller",
         {"negateProjBind", "negateCompBind", "bindBimRefComp", "updateComp", "updateGisComp", "updateTransf",
          "updateDWGDecalModel", "rotateAdujust", "clearRotate", "startTranslate", "moveByDatumPoint",
          "rotateByDatumPoint"},
         ""},
        {"compCardData", {},
         "property string guid: 'C-1'; property string name: '北墙'; property bool canChangeTransf: true;"
         "property double posX: 1.5; property double posY: -2; property double posZ: 3.25;"
         "property double rotationX: 0; property double rotationY: 0; property double rotationZ: 90;"
         "property string deviceID: 'DEV-7'; property bool bBindPos: false"},
        {"projCardData", {},
         "property string guid: 'P-1'; property string name: '办公园区'; property string type: 'CIM';"
         "property string regionName: ''; property string longitude: '121.5'; property string latitude: '31.2';"
         "property bool bBindPos: false"},
        {"gisCardData", {},
         "property string guid: ''; property string name: ''; property string compType: '';"
         "property string serUrl: ''; property string spaceSize: ''"},
        {"bimRefCompData", {},
         "property string compGuid: ''; property string projName: ''; property string projType: '';"
         "property double posX: 0; property double posY: 0; property double posZ: 0;"
         "property bool hasDWGProj: false; property bool isDecalModel: false"},
        {"posTranslateMgr", {"startTranslate", "cancelTranslate", "finishTranslate", "moveTargetComp"},
         "property bool isSelectPoint: true; property string capturePoint: '1.50, -2.00, 3.25'"},
        {"compArrayMgr", {"cancleCompArray", "createCompArray", "finishCompArray"},
         "property bool isCompArray: false;"
         "function startCompArray() { journal.add('compArrayMgr.startCompArray()'); isCompArray = true; return true }"},
        {"flattenControl",
         {"startFlattenComp", "startHoleComp", "changeHoldComp", "createComp", "endProcess", "setHasWall"}, ""},
        {"terrainCtrl", {"slotTerImportAction", "refreshGisLayers"},
         "property var mapLayers: []; property var terrainLayers: []; property var photoLayers: [];"
         "property string gisLayersError: ''"},
        {"cloudModelMgr", {"onShow", "setFilterKey", "setCategory", "onClick"},
         "property var models: []; property int localCount: 2; property int cloudCount: 5; property string serviceError: ''"},
        {"sceneModel", {"createComp", "cancleCreate", "remove", "updateName", "updateSceneModel", "importModel"},
         "property var models: [{name: '水体', icon: 'qrc:/EditorAddin/qmls/images1/SceneModel/water.png', refCount: 2},"
         "{name: '掩膜', icon: 'qrc:/EditorAddin/qmls/images1/SceneModel/mask.png', refCount: 0},"
         "{name: '路灯', icon: '', refCount: 4}]"},
        {"vxmConvertMgr", {"addVxmProj", "updateVxmProj", "addDwgProj", "addFBXProj"}, "property bool isConverting: true"},
        {"floorMatchedCtrl", {"refillFloorInfo", "addMatchedFloor", "removeFloorMatchedInfo"},
         "property var allMatchedProj: [{projName: '模型A'}];"
         "property var seletedProjFloor: [{projGuid: 'V-1', projName: '模型A', floorName: 'F1', isMatched: true},"
         "{projGuid: 'V-1', projName: '模型A', floorName: 'F2', isMatched: false}]"},
    };
    return all;
}

// Turns a table row into the text of a QML object. For editConext and actionUndo it writes a
// function actionUndo that adds editConext.actionUndo() to the journal. The name journal is
// resolved through the context in which the object is created.
QByteArray standInDocument(const StandIn& standIn) {
    QByteArray document = "import QtQml 2.15\nQtObject {\n";
    // A generated function declares no parameters and reads the arguments object, so it accepts
    // whatever number the page passes. String is applied to the values one by one and a comma
    // joins them: a call with V-1 and F1 is recorded as (V-1,F1), and a boolean appears as true or
    // false.
    for (const QString& function : standIn.functions)
        document += "function " + function.toUtf8() + "() { journal.add('" + standIn.name + "." + function.toUtf8() +
                    "(' + Array.prototype.slice.call(arguments).map(String).join(',') + ')') }\n";
    return document + standIn.members + "\n}\n";
}

// Gives one line for each error, with the document's URL and position as QQmlError formats them.
// An empty list gives an empty string.
std::string describe(const QList<QQmlError>& errors) {
    std::string text;
    for (const QQmlError& error : errors) text += error.toString().toStdString() + "\n";
    return text;
}

struct Screen {
    XvfbServer xvfb;
};
// A pointer, so that the environment below decides when the server starts and stops, instead of
// the construction and destruction order of globals.
Screen* screen = nullptr;

// Prepares what the tests share for the whole run: the virtual display, the Qt application on it,
// the registered QML types and the compiled resources. It runs once, before the first test and
// after the last.
class QmlScreen : public ::testing::Environment {
public:
    void SetUp() override {
        screen = new Screen;
        std::string reason;
        // The screen of 1400 by 900 is larger than the 1280 by 800 window the tests open at its
        // corner, so the whole window can be clicked and photographed.
        ASSERT_TRUE(qtTestAppOnXvfb(screen->xvfb, reason, "1400x900x24")) << reason;
        EditorShared::CommonPlugin::init();
        Terrix::RegisterMouseAreaType();
        // The page and its icons are loaded from qrc:/EditorAddin/, and that prefix has content
        // only once this resource file is registered.
        ASSERT_TRUE(QResource::registerResource(ZK_EDITOR_RCC));
    }
    void TearDown() override {
        delete screen;
        screen = nullptr;
    }
};
// The initializer runs before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership and deletes it, which is why the pointer is not deleted here.
const auto* const screenEnvironment = ::testing::AddGlobalTestEnvironment(new QmlScreen);

// Record of a tree item as the tree controllers fill it.
QStandardItem* treeItem(const QString& name, const QString& guid, const char* icon) {
    // Returned without an owner: the model or the parent item that receives it through appendRow
    // takes it over.
    auto* item = new QStandardItem;
    item->setData(QVariantMap{{"text1", name}, {"text2", guid}, {"nodeType", "item"},
                              {"image1", QString("qrc:/EditorAddin/qmls/images1/") + icon + ".png"}},
                  kRecordRole);
    return item;
}

class MainEditor : public ::testing::Test {
protected:
    // Also called directly by the first test, which needs a second view in the same fixture. The
    // tree items are then appended a second time, which does not matter there because that pass
    // publishes no model.
    void SetUp() override {
        view = std::make_unique<QQuickView>();
        QQmlEngine* engine = view->engine();
        // The warnings arrive through the signal connected next, with URL and position. Printing
        // them as well would send the same warning to the message capture and report it twice.
        engine->setOutputWarningsToStandardError(false);
        // Appends, so warnings from two views in one test add up. The lambda uses the fixture,
        // which outlives the engine because TearDown destroys the view first.
        QObject::connect(engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) { warnings += list; });
        context()->setContextProperty("journal", &journal);
        auto* building = treeItem("办公楼", "P-1", "bar_ic_bim");
        // Gives the project three children, 楼层 1 to 楼层 3 with F-0 to F-2, so that there is
        // something to expand.
        for (int i = 0; i < 3; ++i) building->appendRow(treeItem(QString("楼层 %1").arg(i + 1), QString("F-%1").arg(i), "bar_ic_default"));
        compTree.appendRow(building);
        // With the project this makes 41 top-level rows, numbered 0 to 40. That is more than the
        // tree can show at once, which the scrolling check needs, and row 40 is the last
        // component, C-39.
        for (int i = 0; i < 40; ++i) compTree.appendRow(treeItem(QString("构件 %1").arg(i), QString("C-%1").arg(i), "bar_ic_default"));
        gisTree.appendRow(treeItem("地形", "G-1", "bar_ic_default_circle"));
        auto* floor = new QStandardItem;
        floor->setData(QVariantMap{{"name", "1F"}}, kRecordRole);
        floors.appendRow(floor);
        auto* wallType = new QStandardItem;
        // The visible flag stands behind the check box of the type tree. Its test replaces this
        // record to play the controller's answer.
        wallType->setData(QVariantMap{{"sysName", "Wall"}, {"name", "墙"}, {"visible", true}}, kRecordRole);
        types.appendRow(wallType);
    }
    void TearDown() override {
        view.reset();
        // Objects released with deleteLater wait for an event that no running loop would deliver
        // here, so their deletion is forced before the warnings are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(warnings.isEmpty()) << describe(warnings);
        // Of Qt's message types only QtDebugMsg has a value below QtWarningMsg. QtInfoMsg is
        // numbered 4, so an info message fails the test just as a warning does.
        for (const auto& message : messages.messages())
            EXPECT_LT(message.type, QtWarningMsg) << message.text.toStdString();
    }

    // Belongs to the current view's engine, so it must not be kept across a reset of the view.
    QQmlContext* context() { return view->rootContext(); }

    // Publishes every stand-in and model, as the edit frame does in the scene mode.
    void publishAll() {
        // The assertions in this function return from it alone, not from the calling test, which
        // goes on with what was published so far and reports further failures.
        for (const StandIn& standIn : standIns()) {
            QQmlComponent component(view->engine());
            component.setData(standInDocument(standIn), QUrl(QString("stand-in/") + standIn.name + ".qml"));
            QObject* object = component.create(context());
            ASSERT_TRUE(object) << describe(component.errors());
            // With a parent the object is not left to the JavaScript garbage collector and is
            // destroyed with the view.
            object->setParent(view.get());
            context()->setContextProperty(standIn.name, object);
        }
        context()->setContextProperty("osmControl", &osm);
        context()->setContextProperty("progModel", &progress);
        context()->setContextProperty("subFloorModel", &floors);
        context()->setContextProperty("typeModel", &types);
        context()->setContextProperty("physicsTool", &roam);
        // Two finished downloads and one still running at half. The second has bimProjID B-2 but
        // compID U-2, so the expected call addBasicModel(U-2) shows which of the two identifiers
        // the simplified import passes on.
        for (const char* entry : {"compName: '教学楼'; compStatues: 2; bBimMode: true; bimProjID: 'B-1'; compID: 'B-1'",
                                  "compName: '宿舍'; compStatues: 2; bBimMode: false; bimProjID: 'B-2'; compID: 'U-2'",
                                  "compName: '食堂'; compStatues: 1; bBimMode: true; bimProjID: 'B-3'; compID: 'B-3'; progress: 0.5"}) {
            QQmlComponent component(view->engine());
            // The properties are declared first and the entry's text then assigns them in the same
            // object. What an entry leaves out keeps its type's default, such as a progress of 0
            // for the finished ones.
            component.setData(QByteArray("import QtQml 2.15\nQtObject { property string compName; property int compStatues;"
                                         " property bool bBimMode; property string bimProjID; property string compID; property real progress;"
                                         " property string errorText;") +
                                  entry + " }",
                              QUrl("stand-in/entry.qml"));
            QObject* object = component.create();
            ASSERT_TRUE(object) << describe(component.errors());
            object->setParent(view.get());
            downloads.entries << object;
        }
        context()->setContextProperty("downLoadModel", &downloads);
        context()->setContextProperty("floorModel", &customFloors);
        QQmlComponent model(view->engine());
        // The identifier M-1 returns in the item names replaceModel_M-1 and replaceLevels_M-1 that
        // the conversion test clicks.
        model.setData("import QtQml 2.15\nQtObject { property string projName: '主楼'; property string projGuid: 'M-1' }",
                      QUrl("stand-in/model.qml"));
        QObject* replaceable = model.create();
        ASSERT_TRUE(replaceable) << describe(model.errors());
        replaceable->setParent(view.get());
        updates.entries << replaceable;
        context()->setContextProperty("vxmUpdateModel", &updates);
        context()->setContextProperty("compTreeModel", &compTree);
        context()->setContextProperty("gisTreeModel", &gisTree);
        context()->setContextProperty("bimTreeModel", &bimTree);
        context()->setContextProperty("subCompModel", &subTree);
        context()->setContextProperty("terModel", &terrains);
        context()->setContextProperty("photoModel", &photos);
        context()->setContextProperty("i3sModel", &layers);
    }

    // The page shown, without the tool panels that the edit frame asks for after its first picture.
    void loadFirstPicture() {
        // Makes the page follow the window's size, which the first test checks by resizing.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QUrl("qrc:/EditorAddin/qmls/MainEditor.qml"));
        ASSERT_EQ(view->status(), QQuickView::Ready) << describe(view->errors());
        // The help page's test computes a pixel position from this size, so the two have to change
        // together.
        view->setGeometry(0, 0, 1280, 800);
        view->show();
        // Clicks and screenshots need a window that is really on the display, and showing one
        // through the X server takes time.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Sets aside what the page called while loading and empties the journal, so that a test's
        // first take holds its own actions. The tree test looks into these calls for the selection
        // models.
        loadCalls = journal.take();
    }
    void load() {
        loadFirstPicture();
        // Happens after the journal was emptied. Making the panels must therefore record nothing,
        // or the first exact comparison in a test would fail.
        ASSERT_TRUE(QMetaObject::invokeMethod(view->rootObject(), "makeToolPanels"));
    }

    // A missing item is reported with its name but does not stop the test, and null is returned.
    // Callers that go on to use the pointer rely on the item being there.
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = findItem(view->rootObject(), name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Searches depth first through the visual children, not the QObject children, and returns the
    // first match. Where a name occurs in several places, as treeCheck may, the search has to
    // start at a narrower item. The starting item must not be null.
    static QQuickItem* findItem(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name)) return found;
        return nullptr;
    }
    // Gives window coordinates: an unscaled item of 40 by 20 placed at (100, 50) yields (120, 60).
    // For a missing item it yields (0, 0), after item has recorded the failure.
    QPoint centreOf(const QString& name) const {
        const QQuickItem* found = item(name);
        return found ? found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint() : QPoint();
    }
    // Delivered to the window inside the process, so the handlers have run when it returns and the
    // journal can be compared at once. A click through userClick comes back from the X server
    // later and has to be waited for.
    void click(const QString& name) { QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(name)); }
    // The named item's centre clicked through the X server, as a user clicks it.
    void userClick(const QString& name) { ASSERT_TRUE(x11input::click(view->mapToGlobal(centreOf(name)))); }
    // The keys go to whatever item has the focus, so a field must be clicked first. Characters are
    // sent one by one as plain char, which limits the text to ASCII.
    void typeText(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(view.get(), *c);
    }
    // Takes what the display shows, not what the scene graph intends. A change appears a frame or
    // more later, so the tests poll it instead of looking once.
    QImage screenshot() const { return view->screen()->grabWindow(view->winId()).toImage(); }
    // Null for a name that was not published or does not hold an object.
    QObject* standIn(const char* name) { return context()->contextProperty(name).value<QObject*>(); }

    // Declared first and so destroyed last among the members, after the models it displays. That
    // is why TearDown resets it explicitly.
    std::unique_ptr<QQuickView> view;
    QList<QQmlError> warnings;
    QtMessageCapture messages;
    Journal journal;
    QStringList loadCalls;
    NWUTILITY::CTreeModel compTree, gisTree, bimTree, subTree;
    AddressList terrains, photos, layers;
    OsmStandIn osm{journal};
    ProgressStandIn progress{journal};
    FloorModel floors{journal};
    NWUTILITY::CTreeModel types;
    RoamStandIn roam{journal};
    DownloadList downloads{journal};
    UpdateList updates;
    CustomFloors customFloors;
};

// Without controllers the page finds none of its names except the journal, and it still has to
// build the same items without a warning. The warnings of both passes are collected and judged in
// TearDown.
TEST_F(MainEditor, HoldsTheNamedItemsWithEveryControllerAndWithNone) {
    for (bool everything : {true, false}) {
        SCOPED_TRACE(everything ? "all controllers" : "no controller");
        if (everything) publishAll();
        load();
        for (const char* name : {"bizEvent", "bizEvent_unigineItem", "regionItem", "posTransDialog", "compArrayDialog",
                                 "resCategoryItem", "osmWebItem", "compArrayItem", "compTreeView", "gisTreeView"})
            EXPECT_TRUE(item(name)) << name;
        QQuickItem* area = item("bizEvent");
        ASSERT_TRUE(area);
        // Fixes the nesting around the view: one child under bizEvent, and inside its first child
        // the item whose direct children are the overlays. An overlay moved to another parent
        // would still be found by name, but would fail the check below.
        ASSERT_EQ(area->childItems().size(), 1);
        const QList<QQuickItem*> overlays = area->childItems().first()->childItems().first()->childItems();
        for (const char* name : {"regionItem", "posTransDialog", "compArrayDialog", "resCategoryItem", "osmWebItem",
                                 "compArrayItem"})
            EXPECT_TRUE(overlays.contains(item(name))) << name;
        view->resize(1100, 700);
        // The new size comes back through the X server, so the page reaches it a little later than
        // the call.
        EXPECT_TRUE(waitUntil([&] { return view->rootObject()->width() == 1100 && view->rootObject()->height() == 700; }));
        // The old view has to be gone before SetUp builds the next one, because the second pass
        // must start from a context without controllers. After the last pass this leaves an unused
        // view, which TearDown destroys.
        view.reset();
        SetUp();
    }
}

TEST_F(MainEditor, MakesItsToolPanelsOnceWhenAskedOrWhenOneOpens) {
    publishAll();
    // Stops short of load, since the panels must not exist yet for this test.
    loadFirstPicture();
    EXPECT_FALSE(findItem(view->rootObject(), "roamItem"));
    click(QString::fromUtf8("tool_漫游"));
    ASSERT_TRUE(item("roamItem"));
    EXPECT_TRUE(item("roamItem")->isVisible());
    // Kept to compare identity: the explicit request below has to find the panel that the click
    // made, still open, and must not replace it.
    QQuickItem* roam = item("roamItem");
    ASSERT_TRUE(QMetaObject::invokeMethod(view->rootObject(), "makeToolPanels"));
    EXPECT_EQ(item("roamItem"), roam);
    EXPECT_TRUE(roam->isVisible());
    // Counts through the QObject tree. The search by item name stops at its first match and would
    // not notice a second panel.
    EXPECT_EQ(view->rootObject()->findChildren<QQuickItem*>("roamItem").size(), 1);
}

TEST_F(MainEditor, ToolBarButtonsReachTheirControllers) {
    publishAll();
    load();
    // The order matters for the first four rows. mouseMode starts at 2 and its handler fires only
    // on a change, so the cases go 1, 0, 3 and then back to 2; starting with 2 would record
    // nothing. Ending at 2 also decides which button is marked below.
    const struct {
        const char* button;
        const char* call;
    } cases[] = {
        {"tool_移动", "editConext.mouseMode=1"},
        {"tool_旋转", "editConext.mouseMode=0"},
        {"tool_缩放", "editConext.mouseMode=3"},
        {"tool_选择", "editConext.mouseMode=2"},
        {"tool_框选", "editConext.flushSelectType()"},
        {"tool_撤销", "editConext.actionUndo()"},
        {"tool_重做", "editConext.actionRedo()"},
        {"tool_保存", "editConext.saveProject()"},
        {"tool_FBX", "editConext.importFBX()"},
        {"tool_资源", "editConext.importUnigineRes()"},
        {"tool_BIM", "bimControl.openVxmDialog()"},
        {"tool_DWG", "bimControl.openDWGBIMDialog()"},
        {"tool_新建BIM", "editConext.createBimProj()"},
        {"tool_飞到", "viewController.flyToSelectComp()"},
        {"tool_重定位", "viewController.rePosSelectComp()"},
        {"tool_落地", "viewController.landingComp()"},
        {"tool_显隐", "visibleControll.updateAllVisible(false)"},
        {"tool_BIM显隐", "visibleControll.updateAllBimProjVisible(true)"},
        {"tool_子工程", "projectController.enterSubProject(C-1)"},
        {"tool_退出子工程", "projectController.leaveSubProject()"},
    };
    for (const auto& c : cases) {
        click(QString::fromUtf8(c.button));
        // Compares the complete journal, so a button that calls its controller twice or reaches a
        // second one fails as well. The C-1 in the call for 子工程 comes from
        // componentObject.currentComp.
        EXPECT_EQ(journal.take(), QStringList{c.call}) << c.button;
    }
    // The chosen manipulator's button is marked.
    EXPECT_TRUE(item(QString::fromUtf8("tool_选择"))->property("checked").toBool());
    EXPECT_FALSE(item(QString::fromUtf8("tool_移动"))->property("checked").toBool());
}

TEST_F(MainEditor, ToolPanelsOpenOverTheViewAndDriveTheirTools) {
    publishAll();
    load();
    QObject* editContext = standIn("editConext");

    // The panels are opened one after another in the same page, and each take closes a stage. A
    // call left over from one stage would appear in the next comparison.
    click(QString::fromUtf8("tool_阵列"));
    EXPECT_TRUE(item("compArrayDialog")->isVisible());
    EXPECT_TRUE(item("compArrayItem")->isVisible());
    click("compArrayCreate");
    // Opening the panel already starts the array, and the written-out startCompArray returns true
    // to let it go on. The 3 is the count the panel offers untouched.
    EXPECT_EQ(journal.take(), (QStringList{"compArrayMgr.startCompArray()", "compArrayMgr.createCompArray(3)"}));
    EXPECT_FALSE(item("compArrayDialog")->isVisible());

    click(QString::fromUtf8("tool_基准点"));
    EXPECT_TRUE(item("capturePoint")->property("text").toString().contains("1.50, -2.00, 3.25"));
    click("posTransMove");
    click(QString::fromUtf8("tool_基准点"));
    // The second click on the same button closes the panel, which cancels the translation. The
    // zeros are the offsets left as they were.
    EXPECT_EQ(journal.take(), (QStringList{"posTranslateMgr.startTranslate()", "posTranslateMgr.moveTargetComp(false,0,0,0)",
                                           "posTranslateMgr.cancelTranslate()"}));

    click(QString::fromUtf8("tool_地形"));
    // Aims 60 pixels to the left of the add button's own left edge, at half its height, where the
    // address field is. That click gives the field the focus for the typing that follows.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier,
                      item("terrainListAdd")->mapToScene(QPointF(-60, item("terrainListAdd")->height() / 2)).toPoint());
    typeText("http://tiles/dem");
    click("terrainListAdd");
    // The address list keeps its entries and records no calls, so the result is read from the
    // model itself.
    EXPECT_EQ(terrains.addresses, QStringList{"http://tiles/dem"});
    click("resImport");
    EXPECT_EQ(journal.take(), (QStringList{"terrainCtrl.refreshGisLayers()", "terrainCtrl.slotTerImportAction(false)"}))
        << "the panel asks for the service's lists as it opens";
    EXPECT_FALSE(item("resCategoryItem")->isVisible());

    click(QString::fromUtf8("tool_压平"));
    click("regionMode1");
    EXPECT_EQ(journal.take(), QStringList{"regionController.regionMode=1"});
    click("regionFlatten");
    click("regionCreate");
    click(QString::fromUtf8("tool_压平"));
    // The 10 is the height the panel proposes; the last line comes from the second click on the
    // button, which closes the panel.
    EXPECT_EQ(journal.take(), (QStringList{"flattenControl.startFlattenComp()", "flattenControl.createComp(10)",
                                           "flattenControl.endProcess()"}));

    click(QString::fromUtf8("tool_OSM"));
    EXPECT_EQ(item("osmCentre")->property("text").toString(), QString::fromUtf8("工程中心: 121.5,31.2"));
    click(QString::fromUtf8("tool_模型库"));
    EXPECT_EQ(journal.take(), (QStringList{"osmControl.GetProjCenterPosition()", "cloudModelMgr.onShow()"}));

    // A shown panel over the view is what the user sees there.
    const QPoint onPanel = item("cloudModelItem")->mapToScene(QPointF(5, 60)).toPoint();
    // Visibility in QML would not show whether the engine's picture covers the panel, so the
    // colour is read from the display.
    EXPECT_TRUE(waitUntil([&] { return screenshot().pixelColor(onPanel) == QColor("#323232"); }));

    click(QString::fromUtf8("tool_转换"));
    EXPECT_EQ(item("convertState")->property("text").toString(), QString::fromUtf8("转换中..."));
    click("convertFile");
    typeText("/data/a.vxm");
    click("convertLevels");
    click("convertFbx");
    EXPECT_EQ(journal.take(), (QStringList{"vxmConvertMgr.addVxmProj(file:///data/a.vxm,1)",
                                           "vxmConvertMgr.addFBXProj(file:///data/a.vxm)"}));
    // A model converted from a package before is replaced by the file, as a whole or by its floors.
    userClick("replaceModel_M-1");
    // Waits for the first call before clicking again, so the two arrive in a known order. The
    // count is polled because a take would remove the line that is compared below.
    EXPECT_TRUE(waitUntil([&] { return journal.lines.size() == 1; }));
    userClick("replaceLevels_M-1");
    EXPECT_TRUE(waitUntil([&] { return journal.lines.size() == 2; }));
    // The last argument tells the two buttons apart: 0 replaces the model as a whole and 1
    // replaces it by floors.
    EXPECT_EQ(journal.take(), (QStringList{"vxmConvertMgr.updateVxmProj(file:///data/a.vxm,M-1,0)",
                                           "vxmConvertMgr.updateVxmProj(file:///data/a.vxm,M-1,1)"}));

    // The floor matching: an unmatched real floor is matched by a click, a matched one taken off.
    click(QString::fromUtf8("tool_楼层匹配"));
    ASSERT_TRUE(waitUntil([&] { return item("realFloor1") && item("realFloor1")->isVisible(); }));
    // Drops what opening the panel recorded; the stage is about the two clicks.
    journal.take();
    userClick("realFloor1");
    userClick("realFloor0");
    EXPECT_TRUE(waitUntil([&] { return journal.lines.size() == 2; }));
    EXPECT_EQ(journal.take(), (QStringList{"floorMatchedCtrl.addMatchedFloor(V-1,模型A,F2)",
                                           "floorMatchedCtrl.removeFloorMatchedInfo(V-1,F1)"}));
    click("floorCancel");

    click(QString::fromUtf8("tool_漫游"));
    click("roamMode2");
    click("roamOutline");
    click("roamVr");
    EXPECT_EQ(journal.take(), (QStringList{"physicsTool.wanderMode=2", "physicsTool.enableOutline=true",
                                           "physicsTool.SetVr(true)"}));
    EXPECT_EQ(item("roamMode2")->property("color").value<QColor>(), QColor("#1473e6"));

    // The scene model selects the template being placed in its list by name.
    click(QString::fromUtf8("tool_场景模型"));
    QQuickItem* templates = item("localModelView");
    // An untyped QML function takes its arguments as QVariant in the meta-object, so the number
    // has to be wrapped for the call to match.
    ASSERT_TRUE(QMetaObject::invokeMethod(templates, "setCurrentIndex", Q_ARG(QVariant, 1)));
    EXPECT_EQ(templates->property("currentIndex").toInt(), 1);
    click("scenePlace2");
    click("sceneRemove2");
    EXPECT_EQ(journal.take(), (QStringList{"sceneModel.updateSceneModel()", "sceneModel.createComp(2)",
                                           "sceneModel.remove(2)", "sceneModel.updateSceneModel()"}));
    // Entry 1 has a refCount of 0, whereas entry 2 with 4 offers its removal button.
    EXPECT_FALSE(item("sceneRemove1")->isVisible());

    // Finished downloads are imported as BIM-mode or simplified-mode components.
    click(QString::fromUtf8("tool_BIM工程"));
    // Entry 2 has compStatues 1, still downloading, and shows its progress where the finished ones
    // show an import button.
    EXPECT_EQ(item("bimStatus2")->property("text").toString(), QString::fromUtf8("下载中"));
    EXPECT_FALSE(item("bimImport2")->isVisible());
    EXPECT_TRUE(item("bimProgress2")->isVisible());
    EXPECT_EQ(item("bimProgress2")->property("value").toDouble(), 0.5);
    EXPECT_FALSE(item("bimProgress0")->isVisible());
    click("bimImport0");
    click("bimImport1");
    click("bimRemove2");
    EXPECT_EQ(journal.take(), (QStringList{"bimControl.importBimProj(B-1)", "bimControl.addBasicModel(U-2)",
                                           "downLoadModel.delModel(B-3)"}));

    QMetaObject::invokeMethod(editContext, "sigShowTip", Q_ARG(QString, "提示"), Q_ARG(QString, "工程已保存"));
    EXPECT_TRUE(item("tipBox")->isVisible());

    // While a project opens the busy box covers the editor and counts as a dialog.
    QMetaObject::invokeMethod(editContext, "sigOpenBusyDialog", Q_ARG(int, 0));
    EXPECT_TRUE(item("editorBusy")->isVisible());
    EXPECT_EQ(editContext->property("dialogShownCount").toInt(), 1);
    // Aimed at the save button's place while the busy box lies above it. The empty journal shows
    // that the click was stopped there.
    click(QString::fromUtf8("tool_保存"));
    EXPECT_TRUE(journal.take().isEmpty());
    QMetaObject::invokeMethod(editContext, "sigCloseBusyDialog", Q_ARG(int, 0));
    EXPECT_FALSE(item("editorBusy")->isVisible());
    // The count has to return to where it began, so opening and closing must change it by the same
    // amount.
    EXPECT_EQ(editContext->property("dialogShownCount").toInt(), 0);
}

TEST_F(MainEditor, TreesShowTheirRecordsAndAnswerTheControllers) {
    publishAll();
    load();
    QQuickItem* tree = item("compTreeView");
    ASSERT_TRUE(tree);
    // Each tree hands its selection model to its controller.
    for (const char* controller : {"compTreeControl", "bimTreeControl", "gisTreeControl", "subCompControl"})
        EXPECT_FALSE(loadCalls.filter(QString(controller) + ".setSelModel(").isEmpty()) << controller;

    // The BIM project's icon is drawn at the top row.
    const QRect firstRow = tree->mapRectToScene(QRectF(0, 0, tree->width(), 50)).toRect();
    // Looks for one pixel of exactly this blue in the top 50 pixels of the tree. Most edge pixels
    // of an icon are blended, but a single unblended one is enough. The search repeats because the
    // picture may not be drawn yet.
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = screenshot();
        for (int y = firstRow.top(); y < firstRow.bottom(); ++y)
            for (int x = firstRow.left(); x < firstRow.right(); ++x)
                if (shot.pixelColor(x, y) == QColor(20, 115, 230)) return true;
        return false;
    }));

    const QModelIndex building = compTree.index(0, 0);
    QVariant expanded;
    // The invalid index stands for the root, which counts as expanded. The project does not until
    // the model's own expand signal asks the tree for it.
    ASSERT_TRUE(QMetaObject::invokeMethod(tree, "hasExpand", Q_RETURN_ARG(QVariant, expanded),
                                          Q_ARG(QVariant, QVariant::fromValue(QModelIndex()))));
    EXPECT_TRUE(expanded.toBool());
    ASSERT_TRUE(QMetaObject::invokeMethod(tree, "hasExpand", Q_RETURN_ARG(QVariant, expanded),
                                          Q_ARG(QVariant, QVariant::fromValue(building))));
    EXPECT_FALSE(expanded.toBool());
    emit compTree.expand(building);
    QMetaObject::invokeMethod(tree, "hasExpand", Q_RETURN_ARG(QVariant, expanded), Q_ARG(QVariant, QVariant::fromValue(building)));
    EXPECT_TRUE(expanded.toBool());

    QObject* flickable = tree->property("flickableItem").value<QObject*>();
    ASSERT_TRUE(flickable);
    EXPECT_EQ(flickable->property("contentY").toDouble(), 0.0);
    QVariant ignored;
    // Row 40 lies below the visible part, so the list has to scroll. How far depends on the row
    // height, hence the check for a positive position rather than a number.
    QMetaObject::invokeMethod(tree, "postionByListView", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, 40));
    EXPECT_GT(flickable->property("contentY").toDouble(), 0.0);
    QMetaObject::invokeMethod(tree, "postionByListView", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, 0));
    EXPECT_EQ(flickable->property("contentY").toDouble(), 0.0);

    // A click selects through the controller; the edit buttons and a double click reach it.
    const QPoint row = tree->mapToScene(QPointF(tree->width() / 2, 10)).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, row);
    // Filters first, because a click may record other calls too, but the selection change must
    // come exactly once.
    EXPECT_EQ(journal.take().filter("compTreeControl.compSelectionChanged(").size(), 1);
    for (const char* button : {"treeShow", "treeDelete", "treeCopy", "treeGroup", "treeSplit"}) click(button);
    EXPECT_EQ(journal.take(), (QStringList{"visibleControll.updateCompVisible(P-1)", "compTreeControl.deleteSelections()",
                                           "compTreeControl.copySelections()",
                                           "compTreeControl.groupSelections()",
                                           "compTreeControl.groupSplitSelections()"}));
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, row);
    // The row reports the double click when its one-second window closes.
    QStringList doubled;
    EXPECT_TRUE(waitUntil([&] { return !(doubled += journal.take()).filter("compTreeControl.doubleClicked(").isEmpty(); }));

    // A reload keeps the selection through the controller's bracket.
    emit compTree.reflushModel();
    QStringList bracket = journal.take();
    // Selection changes and handed-over selection models may come along with a reload. They are
    // left out so that the order of the three remaining calls can be compared exactly.
    bracket.erase(std::remove_if(bracket.begin(), bracket.end(),
                                 [](const QString& call) { return call.contains("SelectionChanged(") || call.contains("setSelModel("); }),
                  bracket.end());
    EXPECT_EQ(bracket, (QStringList{"compTreeControl.addSelectedIndex()", "compTreeControl.setSelState(true)",
                                           "compTreeControl.setSelState(false)"}));

    // The GIS tree reports under its own name and offers deletion only.
    click("sideTab2");
    EXPECT_TRUE(item("gisTreeView")->isVisible());
    EXPECT_FALSE(item("treeCopy")->isVisible());
    QQuickItem* gis = item("gisTreeView");
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, gis->mapToScene(QPointF(gis->width() / 2, 10)).toPoint());
    click("treeDelete");
    const QStringList calls = journal.take();
    EXPECT_EQ(calls.filter("gisTreeControl.gisSelectChanged(").size(), 1);
    // The deletion is compared as the last call, behind whatever the row's click recorded.
    EXPECT_EQ(calls.last(), "gisTreeControl.deleteSelections()");

    // A floor category isolates its components; the floor tree has no edit buttons.
    click("sideTab4");
    QQuickItem* floorTree = item("floorTreeView");
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier,
                      floorTree->mapToScene(QPointF(floorTree->width() / 2, 10)).toPoint());
    // A complete comparison: the click on a floor category must not also report a selection to
    // another tree's controller.
    EXPECT_EQ(journal.take(), QStringList{"subFloorModel.floorXiaoLeiSelect(1F)"});
    EXPECT_FALSE(item("treeDelete")->isVisible());

    // A component type is hidden and shown again by its check box.
    click("sideTab5");
    QQuickItem* typeTree = item("typeTreeView");
    // Searches inside the type tree, because a search from the root could meet a check box of
    // another tree first.
    QQuickItem* check = findItem(typeTree, "treeCheck");
    ASSERT_TRUE(check);
    const QPoint box = check->mapToScene(QPointF(check->width() / 2, check->height() / 2)).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, box);
    types.item(0)->setData(QVariantMap{{"sysName", "Wall"}, {"name", "墙"}, {"visible", false}}, kRecordRole);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_EQ(journal.take(), (QStringList{"visibleControll.updateVisible(Wall,false)", "visibleControll.updateVisible(Wall,true)"}));
}

// A BIM project has its BIM tree only: it shows at once, its tab marked, without a click on it.
TEST_F(MainEditor, ABimProjectShowsItsBimTreeWithoutAClickOnItsTab) {
    publishAll();
    // Replaces three models by null, after publishAll had set them and before the page loads. The
    // names stay defined, and the BIM tree's model remains, though it has no rows.
    for (const char* name : {"compTreeModel", "gisTreeModel", "subCompModel"})
        context()->setContextProperty(name, QVariant::fromValue<QObject*>(nullptr));
    load();
    // The other trees' tab is gone with its model, while the BIM tab needs just a model, not
    // content in it.
    EXPECT_FALSE(item("sideTab0")->isVisible());
    EXPECT_TRUE(item("sideTab1")->isVisible());
    EXPECT_TRUE(item("bimTreeView")->isVisible());
    EXPECT_FALSE(item("compTreeView")->isVisible());
}

TEST_F(MainEditor, CardsShowTheSelectedComponentAndCommitEdits) {
    publishAll();
    load();
    EXPECT_TRUE(item("compCard")->isVisible());
    EXPECT_FALSE(item("projCard")->isVisible());
    // The stored 1.5 is shown with two decimals.
    EXPECT_EQ(item("comp_posX")->property("text").toString(), "1.50");
    // Shown while its controller has it open and an import runs.
    EXPECT_FALSE(item("progressDisplay")->isVisible());
    QMetaObject::invokeMethod(view->rootObject(), "openProgressDialog");
    EXPECT_TRUE(item("progressDisplay")->isVisible());
    EXPECT_EQ(item("progressBar")->property("value").toDouble(), 40.0);
    QMetaObject::invokeMethod(view->rootObject(), "closeProgressDialog");
    EXPECT_FALSE(item("progressDisplay")->isVisible());
    // Exact, so opening the display and showing its progress must have recorded nothing.
    EXPECT_EQ(journal.take(), QStringList{"progModel.Clear()"}) << "closed, it forgets the last import";

    QQuickItem* name = item("compName");
    // Aims 40 pixels inside the item's right edge, in its text field. Select-all then makes the
    // typed name replace the old one instead of adding to it.
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier,
                       name->mapToScene(QPointF(name->width() - 40, name->height() / 2)).toPoint());
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    typeText("South");
    // Return commits the edit: the card's data takes the new name first, and the controller is
    // then told through the updateComp that heads the list below.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(standIn("compCardData")->property("name").toString(), "South");
    for (const char* button : {"compMoveByDatum", "compRotateByDatum", "compStartTranslate", "compBindView"}) click(button);
    EXPECT_EQ(journal.take(), (QStringList{"infoCardContller.updateComp()", "infoCardContller.moveByDatumPoint()",
                                           "infoCardContller.rotateByDatumPoint()", "infoCardContller.startTranslate()",
                                           "infoCardContller.negateCompBind()"}));
    // The card's fly-to takes the camera to the component.
    userClick("compFlyTo");
    EXPECT_TRUE(waitUntil([&] { return !journal.lines.isEmpty(); }));
    EXPECT_EQ(journal.take(), QStringList{"editConext.flyToComp(C-1)"});

    // Without a selected component the project card shows.
    standIn("compCardData")->setProperty("guid", "");
    // An empty guid means that no component is selected; the cards' bindings have already switched
    // when setProperty returns.
    EXPECT_TRUE(item("projCard")->isVisible());
    click("projBindView");
    // Looks at the last call alone, as the change of cards may have recorded others before it.
    EXPECT_EQ(journal.take().last(), "infoCardContller.negateProjBind()");
    userClick("projFlyTo");
    EXPECT_TRUE(waitUntil([&] { return !journal.lines.isEmpty(); }));
    EXPECT_EQ(journal.take(), QStringList{"editConext.flyToProj(P-1)"});
}

// The home page's title bar asks the tab for its menu and its help; both keep the pointer while they are
// shown and count as the editor's dialogs, so that the home page holds its title bar meanwhile.
TEST_F(MainEditor, TheHomePagesMenuAndHelpOpenOverTheEditor) {
    publishAll();
    load();
    QObject* editContext = standIn("editConext");
    QQuickItem* help = item("helpPage");
    QQuickItem* menu = item("editorMenu");
    ASSERT_TRUE(help && menu);
    // The help box is 600 wide and centred in the window of 1280 by 800. That puts the point at
    // 640 - 300 + 4 = 344 across and 400 down, 4 pixels inside the box's left edge.
    const QPoint inHelpBox = view->rootObject()->mapToScene(QPointF(1280 / 2 - 600 / 2 + 4, 800 / 2)).toPoint();
    const QColor page("#323232");

    QMetaObject::invokeMethod(editContext, "showHelp");
    // Waits for the state and the picture together, since visible turns true before the frame
    // reaches the display.
    ASSERT_TRUE(waitUntil([&] { return help->isVisible() && screenshot().pixelColor(inHelpBox) == page; }));
    EXPECT_EQ(editContext->property("dialogShownCount").toInt(), 1);
    userClick("helpClose");
    // The same pixel must lose the page's colour, so what lies behind it has to differ from that
    // colour for the check to hold.
    ASSERT_TRUE(waitUntil([&] { return !help->isVisible() && screenshot().pixelColor(inHelpBox) != page; }));
    EXPECT_EQ(editContext->property("dialogShownCount").toInt(), 0);

    QMetaObject::invokeMethod(editContext, "showMenu");
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    // Seventy pixels to the right of the entry's centre, past its text, where the menu's plain
    // background shows.
    EXPECT_TRUE(waitUntil([&] { return screenshot().pixelColor(centreOf("menu_undo") + QPoint(70, 0)) == page; }));
    QMetaObject::invokeMethod(editContext, "hideMenu");
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    EXPECT_EQ(editContext->property("dialogShownCount").toInt(), 0);

    QMetaObject::invokeMethod(editContext, "showMenu");
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    userClick("menu_save");
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    // Choosing an entry closes the menu and makes this one call; opening and hiding it before
    // recorded nothing.
    EXPECT_EQ(journal.take(), QStringList{"editConext.saveProject()"});
    // Its help entry opens the help; a click beside the menu only closes it.
    QMetaObject::invokeMethod(editContext, "showMenu");
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    userClick("menu_help");
    ASSERT_TRUE(waitUntil([&] { return help->isVisible() && !menu->isVisible(); }));
    userClick("helpClose");
    ASSERT_TRUE(waitUntil([&] { return !help->isVisible(); }));
    QMetaObject::invokeMethod(editContext, "showMenu");
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    // The window's centre, which the open menu does not cover.
    ASSERT_TRUE(x11input::click(view->mapToGlobal(QPoint(640, 400))));
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    // The click is used up by closing the menu and does not reach the editor beneath it.
    EXPECT_TRUE(journal.take().isEmpty());
    // After several openings and closings the count is back at 0, so none of the ways of closing
    // leaves a dialog counted.
    EXPECT_EQ(editContext->property("dialogShownCount").toInt(), 0);
}

}  // namespace

#include "MainEditorTest.moc"
