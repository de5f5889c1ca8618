#include "framework/utility/ChineseQtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

namespace NWUTILITY {

bool InstallChineseQtTexts(QCoreApplication& application) {
    // Owned by the application; it lives as long as the texts are used.
    auto* translator = new QTranslator(&application);
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        qWarning().noquote() << "no Chinese Qt texts in " + folder;
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace NWUTILITY
