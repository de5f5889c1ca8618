// HalvoEditor: the program the user starts. One instance at a time: it loads
// the SDK plug-in through the SDK manager, shows its login window and, once a
// user has logged in, the home page of the home plug-in.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QtDebug>

#include <cstdio>

#include "apps/editor/CEditorApp.h"
#include "apps/editor/LaunchArguments.h"
#include "apps/editor/SingleInstance.h"
#include "apps/editortab/TabStartChecks.h"
#include "framework/utility/ChineseQtTexts.h"
#include "framework/utility/Logger.h"
#include "framework/utility/RenderAttributes.h"
#include "platform/os/CrashReport.h"

namespace {

QStringList ArgumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    zkos::installCrashReport();
    QString refusal;
    switch (HalvoEditor::ReadLaunchArguments(ArgumentList(argc, argv), refusal)) {
        case HalvoEditor::LaunchRequest::Help:
            std::fputs(HalvoEditor::kUsage, stdout);
            return 0;
        case HalvoEditor::LaunchRequest::Refused:
            QTextStream(stderr) << "HalvoEditor: " << refusal << "\n" << HalvoEditor::kUsage;
            return 2;
        case HalvoEditor::LaunchRequest::Run:
            break;
    }
    // The toolkit would abort without a display.
    QString noDisplay;
    if (!QORA::DisplayReachable(noDisplay)) {
        QTextStream(stderr) << "HalvoEditor: " << noDisplay << "\n";
        return 1;
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    NWUTILITY::initRenderAttributeBeforeCreate(argv[0], QStringLiteral("attribute.json"));
    QApplication application(argc, argv);
    HalvoEditor::CSingleInstance instance(QStringLiteral("HalvoEditor"));
    QCoreApplication::setOrganizationName(QStringLiteral("kelvarnSoft"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvarnEditor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(HALVO_ORGANISATION_DOMAIN));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Resources/logo.ico")));
    NWUTILITY::InstallChineseQtTexts(application);
    if (instance.isRunning()) {
        QMessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("已经有一个KelvarnEditor实例在运行"));
        return 0;
    }

    Logger::initLog(QStringLiteral("Log/KelvarnEditor"), 1024, false);
    QObject::connect(&instance, &HalvoEditor::CSingleInstance::anotherStart,
                     [] { qInfo() << "another start of the editor was refused"; });
    HalvoEditor::CEditorApp& editor = HalvoEditor::CEditorApp::GetInstance();
    if (!editor.Start()) {
        // What did start ends while the application still exists.
        editor.Stop();
        return 0;
    }
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&editor] { editor.Stop(); });
    QTimer::singleShot(16, [&editor] { editor.OnStarted(); });
    return application.exec();
}
