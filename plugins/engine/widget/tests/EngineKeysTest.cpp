/*
 * Checks two translations into one set of engine key codes, from Qt key values and from X11
 * keysyms. Each test walks a table of inputs with their expected codes, and a mismatch prints the
 * input in hexadecimal. Special keys give numbers from 256 up, character keys give a character
 * code, and 0 means that the function has no engine code for the input.
 */
#include <gtest/gtest.h>

#include <Qt>

#include "plugins/engine/widget/EngineKeys.h"

using namespace QORA::UNIGINE;

// Letters give lower case, and a shifted symbol gives the base key of a US layout, so Key_Exclam
// gives '1'; Key_Less and Key_AsciiTilde stay as they are. The raw value 288 passes through while
// 289 gives 0.
TEST(EngineKeys, QtKeysGiveTheEngineCodesAndLeaveTheRestToTheNativeKey) {
    const struct {
        int qtKey;
        int engineKey;
    } cases[] = {
        {Qt::Key_Escape, 256}, {Qt::Key_Tab, 257},      {Qt::Key_Backspace, 258}, {Qt::Key_Return, 259},
        {Qt::Key_Enter, 259},  {Qt::Key_Delete, 260},   {Qt::Key_Insert, 261},    {Qt::Key_Home, 262},
        {Qt::Key_End, 263},    {Qt::Key_PageUp, 264},   {Qt::Key_PageDown, 265},  {Qt::Key_Left, 266},
        {Qt::Key_Right, 267},  {Qt::Key_Up, 268},       {Qt::Key_Down, 269},      {Qt::Key_Shift, 270},
        {Qt::Key_Control, 271}, {Qt::Key_Alt, 272},     {Qt::Key_F1, 277},        {Qt::Key_F5, 281},
        {Qt::Key_F12, 288},    {Qt::Key_F13, 0},        {Qt::Key_CapsLock, 0},    {Qt::Key_Meta, 0},
        {Qt::Key_Backtab, 0},  {Qt::Key_A, 'a'},        {Qt::Key_Z, 'z'},         {Qt::Key_5, '5'},
        {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'},       {Qt::Key_ParenRight, '0'}, {Qt::Key_Underscore, '-'},
        {Qt::Key_Plus, '='},   {Qt::Key_BraceLeft, '['}, {Qt::Key_Bar, '\\'},     {Qt::Key_QuoteDbl, '\''},
        {Qt::Key_Greater, '.'}, {Qt::Key_Question, '/'}, {Qt::Key_Less, '<'},     {Qt::Key_AsciiTilde, '~'},
        {288, 288},            {289, 0},                {Qt::Key_Adiaeresis, 0xc4},
    };
    for (const auto& c : cases) EXPECT_EQ(EngineKeyFromQtKey(c.qtKey), c.engineKey) << std::hex << c.qtKey;
}

// F1 to F12 keep their distance: 0xffbe gives 277 and 0xffc9, eleven further, gives 288. Latin-1
// values such as 0xe9 pass unchanged, but the Unicode keysym 0x1000101 gives 0.
TEST(EngineKeys, KeysymsGiveTheEngineCodesOfTheVirtualKeyTable) {
    const struct {
        uint32_t keysym;
        int engineKey;
    } cases[] = {
        {0xff08, 258}, {0xff09, 257}, {0xff0d, 259}, {0xffe1, 270}, {0xffe4, 271}, {0xffe9, 272},
        {0xffe5, 275}, {0xff1b, 256}, {0xff55, 264}, {0xff56, 265}, {0xff57, 263}, {0xff50, 262},
        {0xff51, 266}, {0xff52, 268}, {0xff53, 267}, {0xff54, 269}, {0xff63, 261}, {0xffff, 260},
        {0xffbe, 277}, {0xffc2, 281}, {0xffc9, 288}, {0xff7f, 276}, {0xff14, 274},
        {'A', 'a'},    {'a', 'a'},    {'7', '7'},    {0xe9, 0xe9},  {0xffe7, 0},   {0x1000101, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(EngineKeyFromKeysym(c.keysym), c.engineKey) << std::hex << c.keysym;
}
