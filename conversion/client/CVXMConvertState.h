#pragma once

#include <QObject>
#include <QString>

namespace VXMConvertCommon {

// One conversion as the users' list models show it.
class CVXMConvertState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(ConvertState convertState READ convertState WRITE setConvertState NOTIFY convertStateChanged)
    Q_PROPERTY(bool isLevelModel READ isLevelModel WRITE setIsLevelModel NOTIFY isLevelModelChanged)
public:
    // The values of the conversion protocol's states.
    enum class ConvertState { Waiting = 0, Converting = 1, Converted = 2, ConvertFailed = 3, StateCount = 4 };
    Q_ENUM(ConvertState)

    // Owned by the users; the library never reads or writes it.
    struct AttachInfo
    {
        QString first;
        QString second;
        QString third;
        quint8 byte = 0;
    };

    explicit CVXMConvertState(QObject* parent = nullptr);

    QString uid() const { return m_uid; }
    // Set once, before the object is shown; no change signal.
    void setUid(const QString& uid) { m_uid = uid; }
    QString name() const { return m_name; }
    ConvertState convertState() const { return m_convertState; }
    bool isLevelModel() const { return m_isLevelModel; }
    void setIsLevelModel(bool isLevelModel);
    bool IsVXMProj() const { return m_isVXMProj; }
    void setIsVXMProj(bool isVXMProj) { m_isVXMProj = isVXMProj; }
    AttachInfo* attathInfo() { return &m_attachInfo; }

public slots:
    void setName(const QString& name);
    void setConvertState(ConvertState convertState);

signals:
    void nameChanged();
    void convertStateChanged();
    void isLevelModelChanged();

private:
    QString m_uid;
    QString m_name;
    bool m_isVXMProj = true;
    ConvertState m_convertState = ConvertState::Waiting;
    AttachInfo m_attachInfo;
    bool m_isLevelModel = false;
};

}  // namespace VXMConvertCommon
