// Every operation the controllers publish to QML (their Q_INVOKABLE methods
// and public slots, seen in their headers) is called by one of the pages,
// or is named here with the reason no page calls it. A source
// that publishes objects to QML and is not listed here fails too, so that a
// new controller cannot go unchecked.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

#include "plugins/tests/PublishedOperations.h"

namespace {

// A class whose objects a source publishes, with the operations a page does not call and why
// ("*" for all of them).
struct PublishedClass {
    // Path below the source root, with forward slashes. One header may stand in several entries
    // with different classes, as CardData.h does.
    const char* header;
    // Matched as a whole word in the header's text, without a namespace. The same name may come
    // from different headers, as CFloorMatchedCtrl does, so the header and the name together
    // identify the class.
    const char* className;
    // Keys are bare method names, so one entry covers all overloads. An entry excuses its
    // operation without looking at the pages, but it must name something the class itself declares
    // and carry a reason that is not empty; otherwise the last test fails.
    QMap<QString, QString> notFromPages;  // operation → why no page calls it
};

// A source that publishes objects to QML (context properties, QML types) and the classes of those objects.
struct Publisher {
    // Path below the source root, spelled exactly as the directory walk yields it: the listing
    // test compares whole path strings, so a difference in case or separators counts as a source
    // that is not listed.
    const char* source;
    // May be empty, as for CHomeApp.cpp: the source then counts as listed and no class is checked
    // for it. A class published by several sources is repeated under each of them and checked each
    // time.
    std::vector<PublishedClass> classes;
};

// Must stay above kAllForWebPages, which copies it: namespace-scope objects in one source file are
// initialised in the order they are defined.
const QString kWebPages = "called by the SDK's web pages through the web channel, not by a QML page";

// Shared by the entries of CTreeModel and CSortTreeModel. The header reader does not look into
// base classes, so each class given this map has to declare all of these operations in its own
// header; dropping one from either header makes the test report the key as listed but not
// published.
const QMap<QString, QString> kTreeModelOps = {
    {"freshModel", "the controllers rebuild their trees in C++"},
    {"search", "the trees' search runs in the controllers, which filter in C++"},
    {"collapseAll", "pages collapse rows one by one through the model's expand state"},
};

// Used for QmlFileTools under both the home window and the editor add-in, so a change here affects
// both checks. A method added to that class needs either a call in some page or a line here, and a
// method removed from it must leave this map too.
const QMap<QString, QString> kFileTools = {
    {"absoluteFilePath", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"absolutePath", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"baseName", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"bundleName", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"canonicalFilePath", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"checkOrCreatePath", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"completeBaseName", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"completeSuffix", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"filePath", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"fromLocalFile", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"isExist", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"mkdir", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"mkpath", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"path", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"readLittleFile", "a file service of the pages' singleton \"Tools\"; no page needs it"},
    {"suffix", "a file service of the pages' singleton \"Tools\"; no page needs it"},
};

// The "*" key excuses every operation of a class, so new methods on the web channel objects need
// no entry of their own. Their headers are still read, and the class must still be found there
// with Q_OBJECT.
const QMap<QString, QString> kAllForWebPages = {{"*", kWebPages}};

// Shared by the two sources that list CEditorContextMgr, CEditorAddin.cpp and
// CEditorContextMgr.cpp, so that their reasons cannot drift apart.
const QMap<QString, QString> kEditorContext = {
    {"getAppDir", "the pages read the folder as the context property \"appPath\""},
    {"showTip", "the editor's controllers show their tips through it, in C++"},
    {"actionSelectAll", "does nothing in this editor, so no menu entry offers it"},
};
// Shared in the same way by CEditorAddin.cpp and CBimController.cpp, which both list
// CBimController.
const QMap<QString, QString> kBim = {
    {"checkProjStatus", "no page asks whether a BIM project's local copy is current: the download list "
                        "downloads what the SDK dialog queued"},
};

// The table both repository-wide tests walk. A source that starts publishing to QML gets an entry
// here with the header and name of each class it publishes; operations that no page calls go into
// that class's map with their reason.
const std::vector<Publisher>& Publishers() {
    // Built on the first call, which comes from a running test, so the namespace-scope maps above
    // are already initialised when they are copied into the entries. The table then lives until
    // the program ends, which lets callers hold references into it.
    static const std::vector<Publisher> publishers = {
        // The home page.
        {"plugins/home/CHomeApp.cpp", {}},
        {"plugins/home/CMessageBoxMgr.cpp", {{"plugins/home/CMessageBoxMgr.h", "CMessageBoxMgr", {}}}},
        {"plugins/home/CServiceConvertMgr.cpp",
         {{"plugins/home/CServiceConvertMgr.h", "CServiceConvertMgr",
           {{"checkBimProj", "the cards' tips refresh asks it in C++ after each state reply"}}},
          {"plugins/home/CVxmConvertModel.h", "CVxmConvertModel", {}}}},
        {"plugins/home/CBimMgr.cpp",
         {{"plugins/home/CBimMgr.h", "CBimMgr", {}}, {"conversion/client/CVXMConvertState.h", "CVXMConvertState", {}}}},
        {"plugins/home/CWebSDKMgr.cpp",
         {{"plugins/home/CWebSDKMgr.h", "CWebSDKMgr", {}},
          {"plugins/home/Prop.h", "Prop", kAllForWebPages}}},
        {"plugins/home/CFrameWindow.cpp",
         {{"plugins/home/CFrameWindow.h", "CFrameWindow", {}},
          {"framework/utility/QmlFileTools.h", "QmlFileTools", kFileTools}}},
        {"plugins/home/CInfoCardController.cpp",
         {{"plugins/home/CInfoCardController.h", "CInfoCardController", {}},
          {"plugins/home/CProjectInfo.h", "CProjectInfo", {}},
          {"framework/utility/CTreeModel.h", "CTreeModel", kTreeModelOps}}},
        {"plugins/home/CTabMgr.cpp",
         {{"plugins/home/CTabMgr.h", "CTabMgr",
           {{"syncSize", "follows the home window's size, connected in C++"},
            {"syncPos", "follows the home window's position, connected in C++"},
            {"syncVisible", "follows the home window's visibility, connected in C++"},
            {"syncWindowState", "follows the home window's state, connected in C++"},
            {"syncClosing", "the home window's closing, connected in C++"}}},
          {"plugins/home/CTab.h", "CTab", {}}}},
        {"plugins/home/CEditorControl.cpp",
         {{"plugins/home/CEditorControl.h", "CEditorControl",
           {{"UpdateProjectState", "the tab manager's \"ReOpenProj\", in C++"},
            {"slotProcessFinsh", "the tab process's end, connected in C++"},
            {"onDownloadDemoFinished", "the demo download worker's end, connected in C++"},
            {"onDownloadFinished", "the download worker's end, connected in C++"},
            {"onUploadFinished", "the upload worker's end, connected in C++"},
            {"onUpdateFinished", "the update worker's end, connected in C++"},
            {"onUpgradeFinished", "the upgrade worker's end, connected in C++"},
            {"setIsBimKit", "set by the home application from the session"},
            {"updateProjName", "the project information object after a rename on the service, in C++"}}},
          {"plugins/home/CPanelModel.h", "CPanelModel", {}},
          {"plugins/home/CAdministrativeRegion.h", "CAdministrativeRegion", {}}}},
        {"plugins/home/CFloorMatchedCtrl.cpp",
         {{"plugins/home/CFloorMatchedCtrl.h", "CFloorMatchedCtrl", {}},
          {"framework/bizshared/CFloorMatchedCtrl.h", "CFloorMatchedCtrl", {}},
          {"framework/bizshared/CFloorTempModel.h", "CFloorTempModel", {}}}},
        {"plugins/home/CGridViewController.cpp",
         {{"plugins/home/CGridViewController.h", "CGridViewController", {}},
          {"plugins/home/CGridViewData.h", "CGridViewData", {}},
          {"plugins/home/CGridViewListModel.h", "CGridViewListModel",
           {{"addProjectInfo", "the card controller adds cards in C++"},
            {"removeProjectInfo", "the card controller removes cards in C++"},
            {"getProjectInfoData", "the page reads cards through the model's role"},
            {"count", "the page counts cards through the model"}}}}},
        // The editor tab.
        {"plugins/editor/comptree/CMouseArea.cpp", {{"plugins/editor/comptree/CMouseArea.h", "CMouseArea", {}}}},
        {"plugins/editor/comptree/TreeControllerOps.cpp",
         {{"plugins/editor/comptree/CCompTreeController.h", "CCompTreeController", {}},
          {"plugins/editor/comptree/CBimTreeController.h", "CBimTreeController", {}},
          {"plugins/editor/comptree/CGisTreeController.h", "CGisTreeController", {}},
          {"plugins/editor/comptree/CSubCompController.h", "CSubCompController", {}},
          // The trees' models add no QML operations to the tree model's.
          {"framework/utility/CTreeModel.h", "CTreeModel", kTreeModelOps},
          {"framework/utility/CSortTreeModel.h", "CSortTreeModel", kTreeModelOps}}},
        {"plugins/editor/core/CVisibleControll.cpp", {{"plugins/editor/core/CVisibleControll.h", "CVisibleControll", {}}}},
        {"plugins/editor/core/CEditorAddin.cpp",
         {{"framework/utility/QmlFileTools.h", "QmlFileTools", kFileTools},
          {"plugins/editor/core/CEditorContextMgr.h", "CEditorContextMgr", kEditorContext},
          {"conversion/client/CVXMConvertState.h", "CVXMConvertState", {}},
          {"plugins/editor/core/CInfoCardController.h", "CInfoCardController", {}},
          {"plugins/editor/core/CBimController.h", "CBimController", kBim}}},
        {"plugins/editor/core/CTerrainController.cpp",
         {{"plugins/editor/core/CTerrainController.h", "CTerrainController", {}},
          {"plugins/editor/core/CResourceListModels.h", "CResourceListModel", {}}}},
        {"plugins/editor/core/CFloatViewController.cpp",
         {{"plugins/editor/core/CFloatViewController.h", "CFloatViewController", {}}}},
        {"plugins/editor/core/CEditProjectController.cpp",
         {{"plugins/editor/core/CEditProjectController.h", "CEditProjectController", {}}}},
        {"plugins/editor/core/CFloorTreeController.cpp",
         {{"plugins/editor/core/CFloorTreeController.h", "CFloorTreeModel", {}}}},
        {"plugins/editor/core/CProgressController.cpp",
         {{"plugins/editor/core/CProgressController.h", "CProgressModel", {}}}},
        {"plugins/editor/core/web/CSDKMgr.cpp",
         {{"plugins/editor/core/web/EditorObject.h", "EditorObject", kAllForWebPages},
          {"plugins/editor/core/web/ProjectObject.h", "ProjectObject", kAllForWebPages},
          {"plugins/editor/core/web/ComponentObject.h", "ComponentObject", kAllForWebPages}}},
        {"plugins/editor/core/CFlattenController.cpp",
         {{"plugins/editor/core/CFlattenController.h", "CFlattenController",
           {{"startCoverComp", "the scene model list's cover template starts it, in C++"},
            {"startWaterComp", "the scene model list's water template starts it, in C++"}}}}},
        {"plugins/editor/core/CSceneModel.cpp",
         {{"plugins/editor/core/CSceneModel.h", "CSceneModel",
           {{"updateSceneModelWithComID", "the list follows the component manager's changes, in C++"}}}}},
        {"plugins/editor/core/CBimController.cpp",
         {{"plugins/editor/core/CBimController.h", "CBimController", kBim},
          {"plugins/editor/core/CBimDownLoadModel.h", "CBimDownLoadModel", {}}}},
        {"plugins/editor/core/COSMController.cpp", {{"plugins/editor/core/COSMController.h", "COSMController", {}}}},
        {"plugins/editor/core/CViewControllerMgr.cpp",
         {{"plugins/editor/core/CViewControllerMgr.h", "CViewControllerMgr", {}}}},
        {"plugins/editor/core/CRegionController.cpp",
         {{"plugins/editor/core/CRegionController.h", "CRegionController", {}}}},
        {"plugins/editor/core/CEditorContextMgr.cpp",
         {{"plugins/editor/core/CEditorContextMgr.h", "CEditorContextMgr", kEditorContext},
          {"plugins/editor/core/CPosTranslateMgr.h", "CPosTranslateMgr",
           {{"skipToStep", "does nothing: the datum-point translation has no steps to skip to"}}},
          {"plugins/editor/core/CCompArrayMgr.h", "CCompArrayMgr", {}}}},
        {"plugins/editor/core/CInfoCardController.cpp",
         {{"plugins/editor/core/CInfoCardController.h", "CInfoCardController", {}},
          {"plugins/editor/core/CardData.h", "CProjectCardData", {}},
          {"plugins/editor/core/CardData.h", "CGisCardData", {}},
          {"plugins/editor/core/CardData.h", "CCompCardData", {}},
          {"plugins/editor/core/CardData.h", "CBimProjRefCompData", {}},
          {"plugins/editor/core/CardData.h", "CCompTempData", {}},
          {"framework/utility/CTreeModel.h", "CTreeModel", kTreeModelOps}}},
        {"plugins/editor/core/CBizDialogMgr.cpp",
         {{"plugins/editor/core/CBizDialogMgr.h", "CBizDialogMgr",
           {{"onDialogCountChanged", "follows the editor context's dialog count, connected in C++"}}}}},
        {"plugins/editor/core/CCloudModelCtrl.cpp", {{"plugins/editor/core/CCloudModelCtrl.h", "CCloudModelCtrl", {}}}},
        {"plugins/editor/core/CFloorMatchedCtrl.cpp",
         {{"plugins/editor/core/CFloorMatchedCtrl.h", "CFloorMatchedCtrl", {}},
          {"framework/bizshared/CFloorMatchedCtrl.h", "CFloorMatchedCtrl", {}},
          {"framework/bizshared/CFloorTempModel.h", "CFloorTempModel", {}}}},
        {"plugins/editor/core/BizPanelSources.cpp",
         {{"plugins/biz/CPanelSources.h", "CWeatherSource", {}},
          {"plugins/biz/CPanelSources.h", "CRoamSource", {}},
          {"plugins/editor/core/BizPanelSources.h", "CDisplaySource", {}}}},
        {"plugins/editor/core/CVXMConvertMgr.cpp",
         {{"plugins/editor/core/CVXMConvertMgr.h", "CVXMConvertMgr",
           {{"onReadyConvertVxm", "the conversion client's state replies, connected in C++"}}},
          {"plugins/editor/core/CVxmProjListModel.h", "CVxmProjListModel", {}}}},
        // The business frame, the SDK plug-in and the framework.
        {"plugins/biz/CMessageBoxMgr.cpp",
         {{"plugins/biz/CMessageBoxMgr.h", "CMessageBoxMgr", {}}}},
        {"plugins/sdk/CVxmMgr.cpp",
         {{"plugins/sdk/CVxmMgr.h", "CVxmMgr",
           {{"getPdsProj", "no page lists a BIM project's project-data models: nothing reads the checked list"},
            {"checkPdsProj", "no page lists a BIM project's project-data models: nothing reads the checked list"}}},
          {"framework/utility/CTreeModel.h", "CTreeModel", kTreeModelOps}}},
        {"plugins/sdk/CLoginMgr.cpp",
         {{"plugins/sdk/CTools.h", "CTools",
           {{"toPercentString", "the login page has no text to percent-encode: its fields go to the actor as they are"}}}}},
        {"plugins/sdk/CLoginActor.cpp",
         {{"plugins/sdk/CLoginActor.h", "CLoginActor", {}},
          {"plugins/sdk/updater/CUpdater.h", "CUpdater",
           {{"checkVersion", "the login actor's checkForUpdate asks with the login's client token, in C++"}}}}},
        {"framework/kernel/CNWCimFramework.cpp",
         {{"framework/kernel/CQuickCmdReceiver.h", "CQuickCmdReceiver",
           {{"Exec", "the title bar runs its commands deferred (AsynExec); no page waits for a command's result"}}}}},
        {"framework/sdk/CWebViewMgr.cpp",
         {{"framework/sdk/CWebViewMgr.h", "CWebViewMgr",
           {{"openWeb", "the plug-ins open their web views through IWebMgr, in C++"}}}}},
    };
    return publishers;
}

// ZK_SOURCE_DIR has to be a string literal defined by the build, since QStringLiteral works on
// literals only. Listed paths and walked paths both start from this value, which is what makes
// them comparable as strings.
QString SourceDir() { return QStringLiteral(ZK_SOURCE_DIR); }

// A file that cannot be opened reads as empty text, not as an error. For a header this surfaces
// later as a class that was not found; a page simply adds no calls.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every file below the source tree's folders of the editor side whose name ends so, tests and build folders left out.
QStringList SourceFiles(const QStringList& nameFilters) {
    QStringList files;
    // Only these three folders are walked, so a page or source elsewhere in the tree neither
    // counts as a caller nor is asked to be listed.
    for (const char* top : {"apps", "framework", "plugins"}) {
        QDirIterator it(SourceDir() + "/" + top, nameFilters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The whole path is searched, not just the part below the source root, so a checkout
            // that itself lies under a folder named "tests" would yield no files.
            if (!path.contains("/tests/")) files.append(path);
        }
    }
    return files;
}

// Joins all QML and JavaScript files into one text. The checks therefore learn that some page
// calls an operation, but not which page, nor on which object.
QString Pages() {
    QString text;
    // The line break keeps the last word of one file from running into the first word of the next,
    // which could hide a call or make up a false one.
    for (const QString& path : SourceFiles({"*.qml", "*.js"})) text += ReadText(path) + '\n';
    return text;
}

// A call of an object's method, or of the page element's own, not a function of that name declared there.
bool PagesCall(const QString& pages, const QString& operation) {
    // Take the operation "count". "tabs.count(" and "count (" match; "recount(" does not, because
    // a word character stands before the name, and "function count(" does not, because of the
    // first lookbehind. That lookbehind expects exactly one space after "function". The object
    // before the dot is not looked at, so a method of the same name on another object matches as
    // well.
    return pages.contains(
        QRegularExpression("(?<!function )(?<![\\w])" + QRegularExpression::escape(operation) + "\\s*\\("));
}

// Looser than the search for a call: a property is read or bound without parentheses, so the whole
// word anywhere in the pages is enough. "loginName" is found in "text: user.loginName" but not in
// "loginNameChanged".
bool PagesUse(const QString& pages, const QString& property) {
    return pages.contains(QRegularExpression("\\b" + QRegularExpression::escape(property) + "\\b"));
}

}  // namespace

// Runs the header reader on a small made-up header, so that a fault in the reader shows up here
// and not as puzzling results in the checks on the real headers. The class Other stands first to
// prove that its slot is not taken for one of Mine's.
TEST(QmlReachability, TheHeaderReaderFindsInvokablesPublicSlotsAndAccessorsOfTheClassOnly) {
    const QString header = R"(
class Other : public QObject {
    Q_OBJECT
public slots:
    void notMine();
};
class Mine : public QObject, public IMgrObj {
    Q_OBJECT
    Q_PROPERTY(QString loginName READ getLoginName NOTIFY loginNameChanged)
public:
    Mine();
    void plain();
    Q_INVOKABLE QString getVersion() const;
    Q_INVOKABLE HalvoEditor::CGridViewData* getData(int index,
                                                    bool wrapped) const;
signals:
    void loginNameChanged();
public slots:
    void slotOne(QString guid);
    void slotOne(QString guid, bool force);
    // void commented();
    QString getLoginName() const;
    void inlineBody() {
        call(1);
    }
private slots:
    void hidden();
private:
    struct Nested { void nested(); };
};
)";
    const PublishedOperations read = ReadPublishedOperations(header, "Mine");
    ASSERT_TRUE(read.found);
    // The lists are compared in order, so the names stand as declared, with the two slotOne
    // overloads once. getData is found although its parameters run on to a second line. The
    // constructor, plain(), the signal, the commented slot, the call inside inlineBody, the
    // private slot and the nested struct's method must all stay out.
    EXPECT_EQ(read.operations, QStringList({"getVersion", "getData", "slotOne", "getLoginName", "inlineBody"}));
    // getLoginName is both a public slot and a READ accessor, so it appears in the operations and
    // in this map too.
    EXPECT_EQ(read.accessorOf.value("getLoginName"), "loginName");
    EXPECT_FALSE(ReadPublishedOperations(header, "Missing").found);
}

// Compares the table with the tree in both directions: each source found to publish must have an
// entry, and each entry must point to a file that exists, so a moved or deleted source cannot
// leave a stale line behind.
TEST(QmlReachability, EverySourceThatPublishesToQmlIsListed) {
    QStringList listed;
    for (const Publisher& publisher : Publishers()) listed.append(SourceDir() + "/" + publisher.source);
    // Matches a setContextProperty call and the templated registrations, such as
    // qmlRegisterType<T> and qmlRegisterUncreatableType<T>. A registration without a template
    // argument does not match. The raw text of the .cpp files is searched, so a mention in a
    // comment counts too.
    const QRegularExpression publishes("setContextProperty\\s*\\(|qmlRegister\\w*Type\\s*<");
    for (const QString& path : SourceFiles({"*.cpp"}))
        if (ReadText(path).contains(publishes))
            EXPECT_TRUE(listed.contains(path)) << QDir(SourceDir()).relativeFilePath(path).toStdString()
                                               << " publishes objects to QML and is not listed";
    for (const QString& path : listed) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

// Checks each listed class both ways: what its header publishes must be called by a page or be
// excused, and what is excused must still be published. Inherited operations are not seen through
// the derived class; they are checked where the base class has an entry of its own.
TEST(QmlReachability, EveryPublishedOperationIsCalledByAPageOrNamedWithItsReason) {
    const QString pages = Pages();
    // Stops here when no page text was read, for instance because of a wrong source folder. Going
    // on would report nearly every operation as uncalled and bury the real cause.
    ASSERT_FALSE(pages.isEmpty());
    for (const Publisher& publisher : Publishers()) {
        for (const PublishedClass& published : publisher.classes) {
            const std::string where = std::string(published.className) + " (" + published.header + ")";
            const PublishedOperations read =
                ReadPublishedOperations(ReadText(SourceDir() + "/" + published.header), published.className);
            EXPECT_TRUE(read.found) << where << " is not declared there with Q_OBJECT";
            // Skips only this class, so the others are still checked. Without it, each key in the
            // class's map would also be reported as not published, on top of the one failure that
            // matters.
            if (!read.found) continue;
            const bool allFromElsewhere = published.notFromPages.contains("*");
            for (const QString& operation : read.operations) {
                // Pages rarely name an accessor: they bind the property. For getLoginName this
                // gives "loginName", and a use of that word counts as a call. An operation that is
                // no accessor gives an empty string.
                const QString property = read.accessorOf.value(operation);
                // The test for an empty property is needed: with an empty name the pattern in
                // PagesUse shrinks to two word boundaries, which match in any text that has a
                // word, and every plain operation would pass as called.
                const bool called = PagesCall(pages, operation) || (!property.isEmpty() && PagesUse(pages, property));
                const std::string named = where + "::" + operation.toStdString();
                if (!allFromElsewhere && !published.notFromPages.contains(operation))
                    EXPECT_TRUE(called) << named << " is called by no page";
            }
            // The reverse check keeps the excuses current: when a method is renamed or removed,
            // its old key fails here until it is taken out of the table.
            for (auto entry = published.notFromPages.begin(); entry != published.notFromPages.end(); ++entry) {
                // "*" is let through because it stands for the whole class and is never a method
                // name.
                EXPECT_TRUE(entry.key() == "*" || read.operations.contains(entry.key()))
                    << where << "::" << entry.key().toStdString() << " is listed but not published";
                EXPECT_FALSE(entry.value().isEmpty()) << where << "::" << entry.key().toStdString();
            }
        }
    }
}
