#pragma once

#include <QRect>

namespace NWUTILITY {

// The rectangle fitted into the screen's: one without area (a missing or
// negative width or height) becomes the whole screen, a larger one is cut to
// the screen's size, and one reaching past the screen is moved onto it.
QRect FitRectToScreen(const QRect& requested, const QRect& screen);

// The tab window's rectangle from the application properties "x", "y", "w"
// and "h", fitted to the screen it lies on (the primary one when none); a
// rectangle that had to be fitted is logged with what it became.
QRect TabWindowRect();

}  // namespace NWUTILITY
