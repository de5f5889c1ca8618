#pragma once

#include <string>

// With ZK_FUZZ_SEEDS set to a folder, tests copy files they wrote there as
// fuzzing seeds, into <folder>/<target>/<name> (kept under fuzz/<module>/seeds/).
void keepAsFuzzSeed(const std::string& file, const std::string& target, const std::string& name);
