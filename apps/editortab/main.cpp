// HalvoEditorTab: the editor tab of one open project. Its only argument, a
// JSON object from the home page, becomes properties of the application
// object; the plug-ins of appConfig.json then bring the window, the engine
// and the channel back to the home page, and end the program.
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include "apps/editortab/CNWVistrelApp.h"
#include "apps/editortab/TabLaunchArgument.h"
#include "apps/editortab/TabPlugins.h"
#include "framework/kernel/IFramework.h"
#include "framework/utility/RenderAttributes.h"
#include "platform/os/CrashReport.h"

// Hybrid-graphics drivers that read it run the process on the discrete GPU.
extern "C" {
__attribute__((visibility("default"))) int NvOptimusEnablement = 1;
}

namespace {

const char* const usage =
    "Usage: HalvoEditorTab ARGUMENT\n"
    "The editor tab of one project, started by the home page. ARGUMENT is one JSON object with\n"
    "the texts \"tabName\", \"ipcServer\", \"token\", \"serverAddr\", \"sdkAddr\", \"loginName\",\n"
    "\"projMode\" and \"cookies\", the numbers \"x\", \"y\", \"w\" and \"h\" (the window), the text list\n"
    "\"subProj\" and, when set, \"epId\", \"iotUrl\" and \"iotToken\". The plug-ins come from\n"
    "appConfig.json beside the program (\"quickRes\", \"plugDll\", \"FullScreen\", \"Margins\").\n";

}  // namespace

int main(int argc, char* argv[]) {
    zkos::installCrashReport();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    NWUTILITY::initRenderAttributeBeforeCreate(argv[0], QStringLiteral("attribute.json"));
    QORA::CNWVistrelApp application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kelvarnSoft"));
    QCoreApplication::setApplicationName(QStringLiteral("HalvoEditorTab"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(HALVO_ORGANISATION_DOMAIN));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Resources/logo.ico")));

    QJsonObject argument;
    QString error;
    if (!QORA::ParseTabLaunchArgument(QCoreApplication::arguments(), argument, error)) {
        qWarning().noquote() << error;
        QTextStream(stderr) << "HalvoEditorTab: " << error << "\n" << usage;
        return -1;
    }
    QORA::SetTabProperties(application, argument);

    QORA::IFramework* framework = QORA::GetFramework();
    framework->Init();
    QORA::IAppConfig& config = *framework->GetAppConfig();
    config.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/appConfig.json"));
    QORA::RegisterQuickResources(config);
    if (!QORA::LoadTabPlugins(config, *framework->GetFuncPlugMgr())) return 0;
    const int code = application.exec();
    // The plug-ins stop their work and shut the engine down while everything they use is still there.
    framework->GetFuncPlugMgr()->UnloadAll();
    return code;
}
