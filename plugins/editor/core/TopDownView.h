#pragma once

class QPoint;
class QWidget;

namespace Terrix {

// Turns the camera to look straight down at the scene point under the centre
// of the view, from the distance it had to that point, and makes the point
// the camera's target; false, with nothing changed, when no point lies there.
bool SetTopDownView(QWidget* view);
// The same for the point of the engine's render widget.
bool SetTopDownViewAt(const QPoint& renderPoint);

}  // namespace Terrix
