#pragma once

#include <string>

// The test program's application on a virtual X server of its own, started
// at the first call and kept until the program ends; false, with the reason,
// when the server does not start.
bool editorTestApp(std::string& reason);
