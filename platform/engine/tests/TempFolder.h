#pragma once

#include <string>

#include "testing/TempDir.h"

// The shared temporary folder, with its path as text.
class TempFolder : public TempDir
{
public:
    TempFolder() : TempDir("engine-test") {}
    std::string path() const { return TempDir::path().string(); }
};
