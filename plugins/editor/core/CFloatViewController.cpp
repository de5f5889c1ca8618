/*
 * Stores the placement mode before it signals, so handlers read the new one; setting the current
 * mode again is silent, so a repeated Normal announces no further finish.
 */
#include "plugins/editor/core/CFloatViewController.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace Terrix {

void CFloatViewController::setPlaceMode(PlaceMode mode) {
    if (mode == m_placeMode) return;
    m_placeMode = mode;
    emit placeModeChanged();
    if (mode == Normal) emit placeFinished();
}

void CFloatViewController::InitContext(QQmlContext* context) {
    qmlRegisterType<CFloatViewController>("FloatViewController", 1, 0, "FloatViewController");
    context->setContextProperty(QStringLiteral("floatViewController"), this);
}

}  // namespace Terrix
