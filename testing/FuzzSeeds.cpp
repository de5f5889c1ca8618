/*
 * Copies a test's file into the seed folder named by ZK_FUZZ_SEEDS, replacing a seed of the same
 * name; an unset or empty variable makes it do nothing.
 */
#include "testing/FuzzSeeds.h"

#include <cstdlib>
#include <filesystem>

void keepAsFuzzSeed(const std::string& file, const std::string& target, const std::string& name)
{
    const char* root = std::getenv("ZK_FUZZ_SEEDS");
    if (!root || !*root) return;
    const std::filesystem::path folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(file, folder / name, std::filesystem::copy_options::overwrite_existing);
}
