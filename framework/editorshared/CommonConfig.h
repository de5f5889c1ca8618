#pragma once

#include <QMap>
#include <QString>

namespace EditorShared {

// The editor configuration of editorConfig.json in the application folder:
// each top-level key with its value as text (texts as they are, every other
// JSON value as ""). Filled once at start on the user-interface thread, only
// read afterwards.
class CommonConfig {
public:
    static CommonConfig& getInstance();

    // Reads the file; a missing or invalid file leaves the entries as they were.
    void initCommonConfig();
    // The value of the key; "" when absent.
    QString getConfigInfo(const QString& key) const;

private:
    CommonConfig() = default;

    QMap<QString, QString> m_entries;
};

}  // namespace EditorShared
