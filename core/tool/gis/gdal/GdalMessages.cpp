/*
 * Installs a GDAL error handler for the object's lifetime and records failure texts, the handler
 * finding its object through the user data registered with it.
 */
#include "core/tool/gis/gdal/GdalMessages.h"

#include <cpl_error.h>

namespace ZKSmartTool {

GdalMessages::GdalMessages()
{
    CPLPushErrorHandlerEx(
        [](CPLErr level, CPLErrorNum number, const char* text) { Take(level, number, text); }, this);
}

GdalMessages::~GdalMessages()
{
    // Handlers form a stack per thread, so nested objects must end in reverse order on their own
    // thread.
    CPLPopErrorHandler();
}

void GdalMessages::Take(int level, int /*number*/, const char* text)
{
    auto* self = static_cast<GdalMessages*>(CPLGetErrorHandlerUserData());
    // Warnings and debug messages are dropped without a record.
    if (self != nullptr && (level == CE_Failure || level == CE_Fatal) && text != nullptr)
        self->m_lastFailure = std::string("GDAL: ") + text;
}

}  // namespace ZKSmartTool
