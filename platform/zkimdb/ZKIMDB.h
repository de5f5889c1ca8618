#pragma once

// The model attribute database of project-data packages.
#include "platform/zkimdb/CZKIMDBManager.h"
#include "platform/zkimdb/ZKIMDBObjects.h"
