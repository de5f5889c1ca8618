#pragma once

namespace Unigine {

// A count that changes whenever nodes come, go, move or are switched, and
// whenever the geometry an object draws is made anew; a host compares it
// between frames to tell whether the scene may look different.
unsigned long long getSceneRevision();

}  // namespace Unigine
