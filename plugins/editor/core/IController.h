#pragma once

// The controller interface lives with the tree controllers, below the plug-in's entry.
#include "plugins/editor/comptree/IController.h"
