#pragma once

#include "testing/FuzzSeeds.h"
