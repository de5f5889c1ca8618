/*
 * Drives the progress display by filling a QML-bound model and calling the main page's functions
 * by name. Most setters go through one helper that stores and emits only on a real change, so
 * bindings are not stirred for nothing. A work goes through beginWork, then advanceWork as often
 * as needed, then endWork. If the view context, its frame or the root item is absent, the dialog
 * call is dropped while the model still changes.
 */
#include "plugins/editor/core/CProgressController.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>

#include <algorithm>
#include <cmath>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizHub.h"

namespace Terrix {

namespace {

// Calls the main QML page's function of the name; nothing without the page.
void CallMainPage(const char* function) {
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    auto* frame = view ? dynamic_cast<QQuickWidget*>(view->GetFrame()) : nullptr;
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    if (root) QMetaObject::invokeMethod(root, function, Qt::AutoConnection);
}

// Stores the value and tells of it when it differs.
template <class T>
void Change(CProgressModel* model, T& field, const T& value, void (CProgressModel::*changed)()) {
    if (field == value) return;
    field = value;
    emit (model->*changed)();
}

}  // namespace

void CProgressModel::setName(const QString& name) {
    Change(this, m_name, name, &CProgressModel::terNameChanged);
}

void CProgressModel::setCurProg(double progress) {
    if (progress == m_curProg && !std::isnan(progress)) return;
    m_curProg = progress;
    emit progressChanged();
}

void CProgressModel::setTerActivity(bool on) {
    Change(this, m_terActivity, on, &CProgressModel::terAvtivityChanged);
}

void CProgressModel::setPhotoActivity(bool on) {
    Change(this, m_photoActivity, on, &CProgressModel::photoAvtivityChanged);
}

void CProgressModel::setI3SActivity(bool on) {
    Change(this, m_i3sActivity, on, &CProgressModel::i3sAvtivityChanged);
}

void CProgressModel::setWorkActivity(bool on) {
    Change(this, m_workActivity, on, &CProgressModel::workActivityChanged);
}

void CProgressModel::Clear() {
    setName(QString());
    setCurProg(0);
}

CProgressController::CProgressController() : m_model(std::make_unique<CProgressModel>()) {}

CProgressController::~CProgressController() = default;

void CProgressController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("progModel"), m_model.get());
}

void CProgressController::openProgressDialog() {
    CallMainPage("openProgressDialog");
}

void CProgressController::closeProgressDialog() {
    CallMainPage("closeProgressDialog");
}

void CProgressController::beginWork(const QString& name) {
    m_model->setName(name);
    // endWork leaves the progress at 100, and advanceWork accepts only higher values, so without
    // this reset a second work would never show any progress.
    m_model->setCurProg(0);
    m_model->setWorkActivity(true);
    openProgressDialog();
}

void CProgressController::advanceWork(double percent) {
    // The cap and the floor turn 41.9 into 41 and 130 into 100. A following 41.2 gives 41 again
    // and is rejected below, so the display hears of each whole percent at most once.
    const double whole = std::floor(std::min(percent, 100.0));
    // The negated form also drops a NaN, for which the comparison is false; testing for less or
    // equal instead would let it through.
    if (!(whole > m_model->curProg())) return;
    m_model->setCurProg(whole);
}

void CProgressController::endWork() {
    m_model->setCurProg(100);
    m_model->setWorkActivity(false);
    closeProgressDialog();
}

}  // namespace Terrix
