/*
 * Keeps one error text per thread: failed loads and writes replace it, successful loads empty it,
 * and successful writes leave it as it was.
 */
#include "platform/zkimdb/detail/LastError.h"

#include "platform/zkimdb/ZKIMDBObjects.h"

namespace ZKIMEXPIMP::Interface {
namespace {

thread_local std::string lastError;

}  // namespace

const std::string& GetLastErrorText()
{
    return lastError;
}

namespace detail {

bool setLastError(std::string reason)
{
    lastError = std::move(reason);
    return false;
}

void clearLastError()
{
    lastError.clear();
}

}  // namespace detail
}  // namespace ZKIMEXPIMP::Interface
