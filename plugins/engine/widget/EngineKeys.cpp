/*
 * Translates Qt key codes and X11 keysyms into the engine's key codes, with 0 meaning that there
 * is no engine key. Both functions map F1 to F12 by their offset, look special keys up in a table
 * and pass the remaining character codes through in lower case, so a letter gets the same code by
 * either way.
 */
#include "plugins/engine/widget/EngineKeys.h"

#include <Qt>

namespace QORA {
namespace UNIGINE {

namespace {

struct KeyPair {
    uint32_t from;
    int to;
};

// The entries here lie at or above Qt::Key_Escape, the range in which EngineKeyFromQtKey searches
// this table; one below it would never be found.
constexpr KeyPair kQtSpecialKeys[] = {
    {Qt::Key_Escape, EngineKey::Escape}, {Qt::Key_Tab, EngineKey::Tab},
    {Qt::Key_Backspace, EngineKey::Backspace}, {Qt::Key_Return, EngineKey::Return},
    {Qt::Key_Enter, EngineKey::Return},   {Qt::Key_Insert, EngineKey::Insert},
    {Qt::Key_Delete, EngineKey::Delete},  {Qt::Key_Home, EngineKey::Home},
    {Qt::Key_End, EngineKey::End},        {Qt::Key_Left, EngineKey::Left},
    {Qt::Key_Up, EngineKey::Up},          {Qt::Key_Right, EngineKey::Right},
    {Qt::Key_Down, EngineKey::Down},      {Qt::Key_PageUp, EngineKey::PageUp},
    {Qt::Key_PageDown, EngineKey::PageDown}, {Qt::Key_Shift, EngineKey::Shift},
    {Qt::Key_Control, EngineKey::Ctrl},   {Qt::Key_Alt, EngineKey::Alt},
};

// Shifted characters fold onto the key that carries them on a US keyboard.
constexpr KeyPair kShiftedCharacters[] = {
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'},
    {'|', '\\'}, {':', ';'}, {'"', '\''}, {'>', '.'}, {'?', '/'},
};

// X11 keysyms of the keys with fixed engine codes.
constexpr KeyPair kKeysyms[] = {
    {0xff08, EngineKey::Backspace}, {0xff09, EngineKey::Tab},       {0xff0d, EngineKey::Return},
    {0xff8d, EngineKey::Return},    {0xffe1, EngineKey::Shift},     {0xffe2, EngineKey::Shift},
    {0xffe3, EngineKey::Ctrl},      {0xffe4, EngineKey::Ctrl},      {0xffe9, EngineKey::Alt},
    {0xffea, EngineKey::Alt},       {0xffe5, EngineKey::CapsLock},  {0xff1b, EngineKey::Escape},
    {0xff55, EngineKey::PageUp},    {0xff56, EngineKey::PageDown},  {0xff57, EngineKey::End},
    {0xff50, EngineKey::Home},      {0xff51, EngineKey::Left},      {0xff52, EngineKey::Up},
    {0xff53, EngineKey::Right},     {0xff54, EngineKey::Down},      {0xff63, EngineKey::Insert},
    {0xffff, EngineKey::Delete},    {0xff7f, EngineKey::NumLock},   {0xff14, EngineKey::ScrollLock},
};

// Both ends are 11 apart, as are EngineKey::F1 and F12, so the offset from F1 carries over
// unchanged.
constexpr uint32_t kKeysymF1 = 0xffbe, kKeysymF12 = 0xffc9;

template <size_t N>
int find(const KeyPair (&table)[N], uint32_t key, int otherwise) {
    for (const KeyPair& pair : table)
        if (pair.from == key) return pair.to;
    return otherwise;
}

int lowerCase(int code) {
    return code >= 'A' && code <= 'Z' ? code + 32 : code;
}

}  // namespace

int EngineKeyFromQtKey(int qtKey) {
    // This test has to precede the next one: function keys also lie above Key_Escape but are not
    // in its table. F5 gives 277 + 4 = 281.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return EngineKey::F1 + (qtKey - Qt::Key_F1);
    if (qtKey >= Qt::Key_Escape) return find(kQtSpecialKeys, uint32_t(qtKey), 0);
    if (qtKey < 0 || qtKey >= EngineKey::Count) return 0;
    // A character missing from the table is its own fallback: '!' becomes '1', while 'A' (65)
    // passes through and is lowered to 97.
    return lowerCase(find(kShiftedCharacters, uint32_t(qtKey), qtKey));
}

int EngineKeyFromKeysym(uint32_t keysym) {
    if (keysym >= kKeysymF1 && keysym <= kKeysymF12) return EngineKey::F1 + int(keysym - kKeysymF1);
    // Zero can stand for "not found" because no entry maps to 0. The search comes before the 256
    // limit, which would reject these keysyms.
    if (const int fixed = find(kKeysyms, keysym, 0)) return fixed;
    // Latin-1 keysyms are their character, as a virtual key's character is.
    if (keysym >= 256) return 0;
    return lowerCase(int(keysym));
}

}  // namespace UNIGINE
}  // namespace QORA
