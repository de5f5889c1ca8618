#pragma once

class QCoreApplication;

namespace NWUTILITY {

// Qt's own texts (file dialogs, standard buttons) in Chinese, as the rest of the
// program's windows: the Qt translations of the system (qttranslations5-l10n)
// installed on the application. False, with a log line, when they are missing.
bool InstallChineseQtTexts(QCoreApplication& application);

}  // namespace NWUTILITY
