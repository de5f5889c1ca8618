#pragma once

#include "core/tool/util/IZKTLFoundFileCall.h"

namespace ZKSmartTool {

// Gzips each file found into the same name + ".gz" and deletes the original.
class CZKTLGZipFileWalker : public IZKTLFoundFileCall
{
public:
    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;
};

// Un-gzips each ".gz" file found into the name without ".gz" and deletes the original.
class CZKTLUnGZipFileWalker : public IZKTLFoundFileCall
{
public:
    void FoundFile(const std::wstring& dir, const std::wstring& fileName) override;
};

}  // namespace ZKSmartTool
