#pragma once

class QWidget;

namespace Terrix {

// Turns the camera to look straight down at the scene point under the centre
// of the view, from the distance it had to that point, and makes the point
// the camera's target; false, with nothing changed, when no point lies there.
bool SetTopDownView(QWidget* view);

}  // namespace Terrix
