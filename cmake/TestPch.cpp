// Compiles the precompiled header of the test programs (see ZkTargets.cmake).
