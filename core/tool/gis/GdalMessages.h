#pragma once

#include <string>

namespace ZKSmartTool {

// Takes GDAL's and PROJ's messages on the calling thread while it lives, so
// that none reaches standard error; keeps the last failure's text. Started
// GDAL (CZKTLGdalTool::InitGDAL) drops the messages no such object takes.
class GdalMessages
{
public:
    GdalMessages();
    ~GdalMessages();
    GdalMessages(const GdalMessages&) = delete;
    GdalMessages& operator=(const GdalMessages&) = delete;

    // "GDAL: <text>" of the last failure, empty while there was none.
    const std::string& LastFailure() const { return m_lastFailure; }

private:
    static void Take(int level, int number, const char* text);

    std::string m_lastFailure;
};

}  // namespace ZKSmartTool
