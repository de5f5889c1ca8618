/*
 * Blocks until the login request is answered and folds a thrown std::exception into the returned
 * text, so callers test one string.
 */
#include "apps/console/AppLogin.h"

#include <exception>

#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLStrTool.h"

std::wstring LoginWithApp(ZKSmartDB::CZKDBNetAccess* net, const std::wstring& appid, const std::wstring& secret)
{
    try {
        return net->Login(appid, secret).get();
    } catch (const std::exception& error) {
        return CZKTLStrTool::CvtUtf8ToWStr(error.what());
    }
}
