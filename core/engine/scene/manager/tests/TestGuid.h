/*
 * Builds fixed GUIDs for tests, so that equal numbers give equal GUIDs and 7 ends in 000000000007.
 */
#pragma once

#include <cstdio>
#include <string>

#include "platform/format/SZKFTGuid.h"

// Canonical GUID text ending in n.
inline ZKSmartFormat::SZKFTGuid TestGuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "6f1c2a00-0000-4000-8000-%012d", n);
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(std::wstring(text, text + 36));
    return guid;
}
