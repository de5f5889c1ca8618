#pragma once

#include <string>

#include "tools/timing/ZKCalTestModelExport.h"

// Process-wide registry of named accumulating timers.
class IZKTMTestOper {
public:
    virtual void SetLogFile(const std::wstring& path) = 0;
    virtual const std::wstring& GetLogFile() = 0;
    // Finds or creates the timer of (name, writeOnStop) and (re)starts it.
    virtual void Begin(const std::wstring& name, bool writeOnStop) = 0;
    // Stops that timer and accumulates; with writeOnStop its section is written at once.
    virtual void End(const std::wstring& name, bool writeOnStop) = 0;
    // Writes the section of every timer whose writeOnStop is false.
    virtual void WriteAll() = 0;
    // Deletes every timer and the output file.
    virtual void Clear() = 0;
    // Appends ">>" + text + line end to the output file.
    virtual void Log(const std::wstring& text) = 0;
    virtual void SetExtraText(const std::wstring& text) = 0;
    virtual const std::wstring& GetExtraText() = 0;
    virtual ~IZKTMTestOper() = default;
};

// The registry, created on first use and kept until the process ends.
ZKCALTESTMODEL_API IZKTMTestOper* GetITMTestOper();
