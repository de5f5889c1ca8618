/*
 * Finds a running converter by reading each process's command line under /proc, which ties it to
 * Linux; processes that cannot be read are skipped.
 */
#include "plugins/home/tests/ConverterProcesses.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

bool ConverterRuns(const QString& uid) {
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = cmdline.readAll();
        if (text.contains("VXMConverter") && text.contains(uid.toUtf8())) return true;
    }
    return false;
}
