#pragma once

#include <functional>

// How much longer work(large) takes than work(small), in the process's CPU
// time: the ratio of the fastest of a few alternating runs of each, so that a
// loaded machine upsets it little.
// Linear work gives about large / small, quadratic work its square; tests
// compare with a bound between the two, never with a time.
double workGrowth(const std::function<void(int size)>& work, int small, int large);
