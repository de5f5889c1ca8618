#pragma once

// The GIS tree's add operations live with the tree controllers, below the plug-in's entry.
#include "plugins/editor/comptree/IGisResourceItems.h"
