#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/utility/CObjectListModel.h"

namespace Terrix {

// One entry of the BIM download list: a project downloaded for a BIM-mode
// component (keyed by the project GUID) or a simplified-mode conversion
// (keyed by a fresh UUID). Read-only for QML.
class CBimDownLoadData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString compID READ compID NOTIFY compIDChanged)
    Q_PROPERTY(QString compName READ compName NOTIFY compNameChanged)
    Q_PROPERTY(QString bimProjID READ bimProjID NOTIFY bimProjChanged)
    Q_PROPERTY(int compStatues READ compStatues NOTIFY compStatuesChanged)
    Q_PROPERTY(bool bBimMode READ bBimMode NOTIFY bBimModeChanged)
    // Share of the project's model projects fetched, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // Why a download or conversion failed; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    QString compID() const { return m_compID; }
    void setCompID(const QString& compID);
    QString compName() const { return m_compName; }
    void setCompName(const QString& compName);
    QString bimProjID() const { return m_bimProjID; }
    void setBimProjID(const QString& bimProjID);
    int compStatues() const { return m_compStatues; }
    void setCompStatues(int status);
    bool bBimMode() const { return m_bBimMode; }
    void setBBimMode(bool bimMode);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    QString errorText() const { return m_errorText; }
    void setErrorText(const QString& text);
    // Project-data model GUID -> glTF files of a finished conversion.
    QMap<QString, QStringList> resultMap;

signals:
    void compIDChanged();
    void compNameChanged();
    void bimProjChanged();
    void compStatuesChanged();
    void compTypeChanged();
    void bBimModeChanged();
    void progressChanged();
    void errorTextChanged();

private:
    QString m_compID;
    QString m_compName;
    QString m_bimProjID;
    int m_compStatues = 0;
    bool m_bBimMode = false;
    double m_progress = 0;
    QString m_errorText;
};

// "downLoadModel": the BIM download list in insertion order, the entry under
// role 256 ("listData"). Owns its entries.
class CBimDownLoadModel : public NWUTILITY::CObjectListModel<CBimDownLoadData> {
    Q_OBJECT
    Q_PROPERTY(double count READ count NOTIFY countChanged)

public:
    explicit CBimDownLoadModel(QObject* parent = nullptr);

    double count() const { return m_count; }

    // Adds an entry named aliasName, or after the project when that is empty;
    // nothing for a compID listed already or a project the store cannot open.
    Q_INVOKABLE void addModel(const QString& compID, const QString& bimProj, const QString& aliasName = QString(),
                              bool bBimMode = false);
    // Removes the first entry of compID.
    Q_INVOKABLE void delModel(const QString& compID);

    int indexOf(const QString& compID) const;
    CBimDownLoadData* getModel(const QString& compID) const;
    // Every entry of compID.
    void setCompStatues(const QString& compID, int status);
    void setProgress(const QString& compID, double progress);
    void setErrorText(const QString& compID, const QString& text);
    // The first entry of compID.
    void setResultMap(const QString& compID, const QMap<QString, QStringList>& resultMap);
    void clearModels();

signals:
    void countChanged();

private:
    void UpdateCount();

    double m_count = 0;
};

}  // namespace Terrix

Q_DECLARE_METATYPE(Terrix::CBimDownLoadData*)
