/*
 * Setters that notify on real changes, plus the rule that derives a template's icon and tip from
 * its state. A new state emits stateChanged, which the constructor has wired to
 * syncStateIconAndTip; that in turn goes through setStateIcon and setStateTip, so their own
 * signals fire as well.
 */
#include "plugins/editor/core/CModelInfo.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace Terrix {

namespace {

struct SStateLook {
    const char* icon;
    const char* tip;
};

// By ModelState.
const SStateLook kStateLooks[] = {
    {"qrc:/EditorAddin/qmls/images1/txt_ic_download.png", "从云端下载"},
    {"qrc:/EditorAddin/qmls/images1/txt_ic_right.png", "导入到工程"},
    {"qrc:/EditorAddin/qmls/images1/error.png", "模型下载出错"},
    {"qrc:/EditorAddin/qmls/images1/error.png", "模型导入出错"},
};

// Equal when the difference times 10^12 is at most the smaller magnitude.
bool sameSize(double a, double b) {
    // The tolerance is relative: near 1000 a difference up to about 1e-9 counts as equal. If
    // either value is 0 the right side is 0, so only an exact match is equal.
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

}  // namespace

CModelInfo::CModelInfo(QObject* parent) : QObject(parent) {
    connect(this, &CModelInfo::stateChanged, this, &CModelInfo::syncStateIconAndTip);
    // The initial state emits no signal, so the first icon and tip must be filled in by hand.
    syncStateIconAndTip();
}

void CModelInfo::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    emit nameChanged(m_name);
}

void CModelInfo::setIcon(const QUrl& icon) {
    if (icon == m_icon) return;
    m_icon = icon;
    emit iconChanged(m_icon);
}

void CModelInfo::setStateIcon(const QUrl& stateIcon) {
    if (stateIcon == m_stateIcon) return;
    m_stateIcon = stateIcon;
    emit stateIconChanged(m_stateIcon);
}

void CModelInfo::setStateTip(const QString& stateTip) {
    if (stateTip == m_stateTip) return;
    m_stateTip = stateTip;
    emit stateTipChanged(m_stateTip);
}

void CModelInfo::setState(ModelState state) {
    if (state == m_state) return;
    m_state = state;
    // The sync slot was connected first, so slots connected later already see the matching icon
    // and tip.
    emit stateChanged();
}

void CModelInfo::setPercent(int percent) {
    if (percent == m_percent) return;
    m_percent = percent;
    emit percentChanged();
}

void CModelInfo::setIsDownloading(bool on) {
    if (on == m_isDownloading) return;
    m_isDownloading = on;
    emit isDownloadingChanged();
}

void CModelInfo::setIsImporting(bool on) {
    if (on == m_isImporting) return;
    m_isImporting = on;
    emit isImportingChanged();
}

void CModelInfo::setCategory(int category) {
    if (category == m_category) return;
    m_category = category;
    emit categoryChanged();
}

void CModelInfo::setSize(double size) {
    if (sameSize(size, m_size)) return;
    m_size = size;
    emit sizeChanged();
}

void CModelInfo::syncStateIconAndTip() {
    // The state is the row number: ModelDownloadError, 2, takes the third row. Going from 2 to 3
    // keeps the same icon, so just the tip changes. A value past the table leaves both as they
    // were.
    const auto index = static_cast<std::size_t>(m_state);
    if (index >= std::size(kStateLooks)) return;
    setStateIcon(QUrl(QString::fromLatin1(kStateLooks[index].icon)));
    setStateTip(QString::fromUtf8(kStateLooks[index].tip));
}

}  // namespace Terrix
