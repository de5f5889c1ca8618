#pragma once

#include <QStringList>

// What the test plug-ins did, in order; shared by the test program and the
// plug-in libraries it loads.
QStringList& PlugJournal();
