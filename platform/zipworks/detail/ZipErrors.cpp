/*
 * Copies libzip's text into a string before zip_error_fini, which may free the memory holding it.
 */
#include "platform/zipworks/detail/ZipErrors.h"

#include <zip.h>

namespace ZipInterface::detail {

std::string libzipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace ZipInterface::detail
