/*
 * Answers a modal QFileDialog from a timer on the event loop. The call itself returns at once, so
 * it has to come before the code that opens the dialog and blocks in it.
 */
#include "testing/qt/FileDialogAnswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <memory>

void AnswerNextFileDialog(const QString& path) {
    struct SAnswer {
        bool given = false;
        QPointer<QFileDialog> dialog;
        int ticks = 0;
    };
    auto* poll = new QTimer;
    auto answer = std::make_shared<SAnswer>();
    QObject::connect(poll, &QTimer::timeout, [poll, path, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // 500 ticks of 20 ms give the ten-second bound.
        if ((answer->given && dialog != answer->dialog) || ++answer->ticks > 500) return poll->deleteLater();
        if (answer->given || !dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        name->setText(path);
        // QFileDialog::accept is protected, so it is invoked by name; queued, it runs after this
        // handler has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        answer->given = true;
        answer->dialog = dialog;
    });
    poll->start(20);
}
