#pragma once

#include <QPoint>
#include <QString>

// Input as a user gives it, through the X server named by DISPLAY (its XTEST
// extension), for tests of programs whose windows live in another process.
// Each call returns once the server has taken the events (and a pointer grab
// of a window manager that holds clicks back has ended); false when the
// server cannot be reached or has no XTEST.
namespace x11input {

// Moves the pointer to the screen point, no button held.
bool move(const QPoint& screenPoint);
// Moves the pointer to the screen point and clicks the left button there.
bool click(const QPoint& screenPoint);
// Two clicks there, handed to the server at once so that a busy machine cannot
// part them beyond the double-click interval.
bool doubleClick(const QPoint& screenPoint);
// Presses the left button at `from`, moves the pointer to `to` in even steps,
// each taken by the server before the next, and releases the button there.
bool drag(const QPoint& from, const QPoint& to, int steps = 10);
// Types the text key by key (characters of the US keyboard, Shift where they need it).
bool type(const QString& text);
// Presses and releases one key, by its X key name ("Tab", "Return").
bool key(const char* keyName);
// The key pressed while the modifier key is held ("Alt_L", "F4": a window manager's close).
bool keyWith(const char* modifierName, const char* keyName);

}  // namespace x11input
