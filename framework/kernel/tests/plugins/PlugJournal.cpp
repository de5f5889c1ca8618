/*
 * Holds one journal, created at the first call and shared by reference.
 */
#include "framework/kernel/tests/plugins/PlugJournal.h"

QStringList& PlugJournal() {
    static QStringList journal;
    return journal;
}
