#pragma once

#include <QObject>
#include <QString>

namespace Terrix {

// One entry of the scene model list: water, mask or a model template.
class CModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QString file READ file NOTIFY fileChanged)
    Q_PROPERTY(QString uid READ uid NOTIFY uidChanged)
    Q_PROPERTY(double refCount READ refCount NOTIFY refCountChanged)

public:
    using QObject::QObject;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    QString file() const { return m_file; }
    void setFile(const QString& file);
    QString uid() const { return m_uid; }
    void setUid(const QString& uid);
    // The number of components that use the entry, a whole number.
    double refCount() const { return m_refCount; }
    void setRefCount(double count);

signals:
    void nameChanged();
    void iconChanged();
    void fileChanged();
    void uidChanged();
    void refCountChanged();

private:
    QString m_name;
    QString m_icon;
    QString m_file;
    QString m_uid;
    double m_refCount = 0;
};

}  // namespace Terrix
