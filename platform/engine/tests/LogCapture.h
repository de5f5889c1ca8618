#pragma once

#include "testing/engine/LogCapture.h"
