#pragma once

#include <cstdint>

namespace QORA {
namespace UNIGINE {

// The engine's key codes: printable keys are their lower-case ASCII code.
namespace EngineKey {
constexpr int Escape = 256, Tab = 257, Backspace = 258, Return = 259, Delete = 260, Insert = 261, Home = 262,
              End = 263, PageUp = 264, PageDown = 265, Left = 266, Right = 267, Up = 268, Down = 269, Shift = 270,
              Ctrl = 271, Alt = 272, ScrollLock = 274, CapsLock = 275, NumLock = 276, F1 = 277, F12 = 288;
// Codes run from 0 to 288.
constexpr int Count = 289;
}  // namespace EngineKey

// The engine key of a Qt key code; 0 for keys the Qt code does not settle.
int EngineKeyFromQtKey(int qtKey);

// The engine key of an X11 keysym (what QKeyEvent::nativeVirtualKey gives on
// X11); 0 for keys without one.
int EngineKeyFromKeysym(uint32_t keysym);

}  // namespace UNIGINE
}  // namespace QORA
