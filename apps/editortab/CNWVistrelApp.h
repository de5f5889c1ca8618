#pragma once

#include <QApplication>

namespace QORA {

// The application object of an editor tab: its log is the kept-open HTML log
// in "Log/HalvoEditorTab" beside the program (1024 files at most), and it
// lives on while no window is shown; its plug-ins end it.
class CNWVistrelApp : public QApplication {
    Q_OBJECT

public:
    CNWVistrelApp(int& argc, char** argv);
};

}  // namespace QORA
