#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "plugins/editor/core/IController.h"

namespace Terrix {

// What the progress display binds to, QML context property "progModel".
class CProgressModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY terNameChanged)
    Q_PROPERTY(double curProg READ curProg WRITE setCurProg NOTIFY progressChanged)
    Q_PROPERTY(bool bTerActivity READ bTerActivity WRITE setTerActivity NOTIFY terAvtivityChanged)
    Q_PROPERTY(bool bPhotoActivity READ bPhotoActivity WRITE setPhotoActivity NOTIFY photoAvtivityChanged)
    Q_PROPERTY(bool bI3SActivity READ bI3SActivity WRITE setI3SActivity NOTIFY i3sAvtivityChanged)
    Q_PROPERTY(bool bWorkActivity READ bWorkActivity WRITE setWorkActivity NOTIFY workActivityChanged)

public:
    QString name() const { return m_name; }
    void setName(const QString& name);
    double curProg() const { return m_curProg; }
    // A NaN differs from every value, itself included.
    void setCurProg(double progress);
    bool bTerActivity() const { return m_terActivity; }
    void setTerActivity(bool on);
    bool bPhotoActivity() const { return m_photoActivity; }
    void setPhotoActivity(bool on);
    bool bI3SActivity() const { return m_i3sActivity; }
    void setI3SActivity(bool on);
    // Work on the UI thread that tells its progress runs.
    bool bWorkActivity() const { return m_workActivity; }
    void setWorkActivity(bool on);

    // Empties the name and the progress, telling the display; the activities stay.
    Q_INVOKABLE void Clear();

signals:
    void terNameChanged();
    void progressChanged();
    void terAvtivityChanged();
    void photoAvtivityChanged();
    void i3sAvtivityChanged();
    void workActivityChanged();

private:
    QString m_name;
    double m_curProg = 0;
    bool m_terActivity = false;
    bool m_photoActivity = false;
    bool m_i3sActivity = false;
    bool m_workActivity = false;
};

// The progress display of the resource imports: publishes its model and
// opens and closes the dialog through the main QML page's functions.
class CProgressController : public QObject, public IController {
    Q_OBJECT

public:
    CProgressController();
    ~CProgressController() override;

    void InitContext(QQmlContext* context) override;
    void Init() override {}

    void openProgressDialog();
    void closeProgressDialog();
    void setPhotoActivity(bool on) { m_model->setPhotoActivity(on); }
    void setI3SActivity(bool on) { m_model->setI3SActivity(on); }
    CProgressModel& model() { return *m_model; }

    // A work in a task, told from the window's thread: the dialog opens with
    // the name at 0 and closes at the end; the progress (0 to 100) only rises,
    // by whole percents.
    void beginWork(const QString& name);
    void advanceWork(double percent);
    void endWork();

private:
    std::unique_ptr<CProgressModel> m_model;
};

}  // namespace Terrix
