// HalvoEditorTab: the editor tab of one open project. Its only argument, a
// JSON object from the home page, becomes properties of the application
// object; the plug-ins of appConfig.json then bring the window, the engine
// and the channel back to the home page, and end the program.
#include <QIcon>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "apps/editortab/CNWVistrelApp.h"
#include "apps/editortab/TabLaunchArgument.h"
#include "apps/editortab/TabPlugins.h"
#include "apps/editortab/TabStartChecks.h"
#include "framework/kernel/IFramework.h"
#include "framework/utility/ChineseQtTexts.h"
#include "framework/utility/Logger.h"
#include "framework/utility/RenderAttributes.h"
#include "framework/utility/TabSecrets.h"
#include "platform/os/CrashReport.h"

// Hybrid-graphics drivers that read it run the process on the discrete GPU.
extern "C" {
__attribute__((visibility("default"))) int NvOptimusEnablement = 1;
}

namespace {

// The home page writes the session as soon as the tab has started.
constexpr int kSecretsTimeoutMs = 30000;

const char* const usage =
    "Usage: HalvoEditorTab ARGUMENT\n"
    "The editor tab of one project, started by the home page. ARGUMENT is one JSON object with\n"
    "the texts \"tabName\", \"ipcServer\", \"token\", \"serverAddr\", \"sdkAddr\", \"loginName\",\n"
    "\"projMode\" and \"cookies\", the numbers \"x\", \"y\", \"w\" and \"h\" (the window), the text list\n"
    "\"subProj\" and, when set, \"epId\", \"iotUrl\" and \"iotToken\". With \"secretsOnInput\": true the\n"
    "texts \"token\", \"serverAddr\", \"sdkAddr\", \"cookies\", \"iotToken\" and \"tabKey\" come as one JSON\n"
    "object on standard input instead, where other users cannot read them. The plug-ins come from\n"
    "appConfig.json beside the program (\"quickRes\", \"plugDll\", \"FullScreen\", \"Margins\").\n";

// A failure the user is told of on the terminal as well as in the log.
void Report(const QString& failure) {
    qWarning().noquote() << failure;
    QTextStream(stderr) << "HalvoEditorTab: " << failure << "\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    zkos::installCrashReport();
    // Standard output goes to the home page: once it is gone a write must not end the tab before it saved.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    // The toolkit would abort without a display.
    QString noDisplay;
    if (!QORA::DisplayReachable(noDisplay)) {
        QTextStream(stderr) << "HalvoEditorTab: " << noDisplay << "\n";
        return 1;
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    NWUTILITY::initRenderAttributeBeforeCreate(argv[0], QStringLiteral("attribute.json"));
    QORA::CNWVistrelApp application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kelvarnSoft"));
    QCoreApplication::setApplicationName(QStringLiteral("HalvoEditorTab"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(HALVO_ORGANISATION_DOMAIN));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Resources/logo.ico")));
    NWUTILITY::InstallChineseQtTexts(application);

    QJsonObject argument;
    QString error;
    if (!QORA::ParseTabLaunchArgument(QCoreApplication::arguments(), argument, error)) {
        qWarning().noquote() << error;
        QTextStream(stderr) << "HalvoEditorTab: " << error << "\n" << usage;
        return -1;
    }
    if (!NWUTILITY::ReadTabSecrets(STDIN_FILENO, kSecretsTimeoutMs, argument, error)) {
        Report(error);
        return -1;
    }
    QORA::SetTabProperties(application, argument);
    Logger::setSource(application.property("tabName").toString());

    QORA::IFramework* framework = QORA::GetFramework();
    framework->Init();
    QORA::IAppConfig& config = *framework->GetAppConfig();
    const QString configPath = QCoreApplication::applicationDirPath() + QStringLiteral("/appConfig.json");
    // Without its plug-ins the tab would wait for ever with no window.
    const QString configProblem = QORA::TabConfigProblem(configPath);
    if (!configProblem.isEmpty()) {
        Report(configProblem);
        return -1;
    }
    config.Load(configPath);
    QORA::RegisterQuickResources(config);
    QString failure;
    if (!QORA::LoadTabPlugins(config, *framework->GetFuncPlugMgr(), failure)) {
        Report(failure);
        return 0;
    }
    const int code = application.exec();
    // The plug-ins stop their work and shut the engine down while everything they use is still there.
    framework->GetFuncPlugMgr()->UnloadAll();
    return code;
}
