#pragma once

// One row of the server-conversion dialog: a converted model, a package on its
// way to the service, a conversion on the service, or a failure with its reason.
#include <QObject>
#include <QString>

namespace HalvoEditor {

class CVxmConvertData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString guid READ guid NOTIFY guidChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString image READ image NOTIFY imageChanged)
    Q_PROPERTY(QString pointText READ pointText NOTIFY pointTextChanged)
    Q_PROPERTY(int sort READ sort NOTIFY sortChanged)
    Q_PROPERTY(double process READ process NOTIFY processChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
public:
    CVxmConvertData() = default;

    QString guid() const { return m_guid; }
    QString name() const { return m_name; }
    QString image() const { return m_image; }
    QString pointText() const { return m_pointText; }
    int state() const { return m_state; }
    int sort() const { return m_sort; }
    double process() const { return m_process; }
    // Why the row failed, as the step that failed gave it; empty otherwise.
    QString reason() const { return m_reason; }

    void setGuid(const QString& value);
    void setName(const QString& value);
    void setState(int value);
    void setImage(const QString& value);
    void setPointText(const QString& value);
    void setSort(int value);
    void setProcess(double value);
    void setReason(const QString& value);

signals:
    void guidChanged();
    void nameChanged();
    void stateChanged();
    void imageChanged();
    void pointTextChanged();
    void sortChanged();
    void processChanged();
    void reasonChanged();

private:
    QString m_guid;
    QString m_name;
    QString m_image;
    QString m_pointText;
    int m_state = 0;
    int m_sort = -1;
    double m_process = 0.0;
    QString m_reason;
};

}  // namespace HalvoEditor
