/*
 * The QML-facing object for one library template. Property writes go through slots that emit a
 * signal on change, while the template's id and its full record are plain members without
 * notification. The icon and tip follow the state, whereas the progress value and the two activity
 * flags are set independently of it.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "plugins/editor/core/ModelLibraryRecords.h"

namespace Terrix {

// One template of the model library as QML shows it: its name, thumbnail,
// state with the state's icon and tip, and the download progress.
class CModelInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString stateTip READ stateTip WRITE setStateTip NOTIFY stateTipChanged)
    Q_PROPERTY(QUrl icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(QUrl stateIcon READ stateIcon WRITE setStateIcon NOTIFY stateIconChanged)
    Q_PROPERTY(ModelState state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY percentChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)

public:
    // The values are row numbers of the icon and tip table in the source file, so a new or
    // reordered state needs the same change there.
    enum ModelState : quint8 { ModelInCloud = 0, ModelInLocal = 1, ModelDownloadError = 2, ModelImportError = 3 };
    Q_ENUM(ModelState)

    explicit CModelInfo(QObject* parent = nullptr);

    QString name() const { return m_name; }
    QString modId() const { return m_modId; }
    // Emits nothing, and the id is not a property, so bindings can't follow it.
    void setModId(const QString& modId) { m_modId = modId; }
    QString stateTip() const { return m_stateTip; }
    QUrl icon() const { return m_icon; }
    QUrl stateIcon() const { return m_stateIcon; }
    ModelState state() const { return m_state; }
    int percent() const { return m_percent; }
    bool isDownloading() const { return m_isDownloading; }
    bool isImporting() const { return m_isImporting; }
    const ModelRecord& record() const { return m_record; }
    // Gives direct write access. Changes made through it emit no signal and don't reach name, size
    // or the other properties.
    ModelRecord& record() { return m_record; }
    // Replaces the whole record but leaves the displayed properties alone; the caller sets those
    // separately.
    void setRecord(const ModelRecord& record) { m_record = record; }
    int category() const { return m_category; }
    double size() const { return m_size; }

public slots:
    void setName(const QString& name);
    void setIcon(const QUrl& icon);
    // A value set directly lasts until the next state change, when the sync overwrites it. The
    // same holds for the tip.
    void setStateIcon(const QUrl& stateIcon);
    void setStateTip(const QString& stateTip);
    void setState(ModelState state);
    void setPercent(int percent);
    // Independent of state: starting or ending a download here does not move the template to
    // another state.
    void setIsDownloading(bool on);
    void setIsImporting(bool on);
    void setCategory(int category);
    void setSize(double size);
    void syncStateIconAndTip();

signals:
    // The name, icon and tip signals carry the new value; the remaining ones carry none, so their
    // receivers read the property.
    void nameChanged(QString name);
    void iconChanged(QUrl icon);
    void stateIconChanged(QUrl stateIcon);
    void stateTipChanged(QString stateTip);
    void stateChanged();
    void percentChanged();
    void isDownloadingChanged();
    void isImportingChanged();
    void categoryChanged();
    void sizeChanged();

private:
    QString m_name;
    QString m_modId;
    QString m_stateTip;
    QUrl m_icon;
    QUrl m_stateIcon;
    ModelState m_state = ModelInCloud;
    int m_percent = 0;
    bool m_isDownloading = false;
    bool m_isImporting = false;
    ModelRecord m_record;
    int m_category = 0;
    double m_size = 0;
};

}  // namespace Terrix
