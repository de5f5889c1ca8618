#pragma once

#include <QString>

#include <string>

// What the converter's jobs read: projects in its store, native model files
// and the exports a BIM project's outline models have on the service.

// A saved project of the type (e.g. "BIM", "MODEL") under the store root;
// false with the reason.
bool MakeLocalProject(const QString& root, const QString& guid, const QString& type, std::string& reason);

// A native model file with one box component.
bool WriteBoxZkg(const std::string& path, std::string& reason);

// The file as the export of a model project on the service
// ("proj_<guid>/engexp.zkg"), where the native-model job downloads it.
bool PublishModelExport(const std::string& serviceUrl, const std::string& token, const QString& guid,
                        const std::string& exportFile, std::string& reason);
