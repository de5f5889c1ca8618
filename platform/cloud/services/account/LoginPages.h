#pragma once

#include <string>

namespace LocalCloud {

// The login service's HTML pages. They are well-formed XML without a
// DOCTYPE, namespace or character entity, so the editor's XQueries read them.

// The login form carrying the login ticket.
std::string LoginFormPage(const std::string& ticket);
// The page after an accepted login.
std::string LoginAcceptedPage();
// The page after a refused login; message is one of the service's own texts.
std::string LoginRefusedPage(const std::string& message);

} // namespace LocalCloud
