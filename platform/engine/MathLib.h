#pragma once

// Engine math: vectors, matrices (column vectors), quaternions, bounds and the
// Math:: and Geometry:: functions.
#include "platform/engine/detail/MathBounds.h"
#include "platform/engine/detail/MathFunctions.h"
#include "platform/engine/detail/MathMatrices.h"
#include "platform/engine/detail/MathVectors.h"
