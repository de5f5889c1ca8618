#pragma once

#include <QString>

// Whether a converter runs whose launch argument names the conversion.
bool ConverterRuns(const QString& uid);
