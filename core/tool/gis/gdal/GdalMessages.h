#pragma once

#include <string>

#include "core/tool/gis/gdal/api/IZKTLGdal.h"

namespace ZKSmartTool {

// Takes GDAL's and PROJ's messages on the calling thread while it lives, so
// that none reaches standard error; keeps the last failure's text. GDAL as
// this library starts it (GdalOperations) drops the messages no such object takes.
class GdalMessages final : public IZKTLGdalMessages
{
public:
    GdalMessages();
    ~GdalMessages() override;
    GdalMessages(const GdalMessages&) = delete;
    GdalMessages& operator=(const GdalMessages&) = delete;

    // "GDAL: <text>" of the last failure, empty while there was none.
    const std::string& LastFailure() const override { return m_lastFailure; }

private:
    static void Take(int level, int number, const char* text);

    std::string m_lastFailure;
};

}  // namespace ZKSmartTool
