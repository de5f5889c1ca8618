#pragma once

#include <QCoreApplication>

#include <filesystem>
#include <string>

#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"

// The engine data beside the test program: a red box ahead of the player in
// the default world, a blue one in the weather world.
inline bool LayBoxWorld(std::string& reason) {
    const std::filesystem::path data = QCoreApplication::applicationDirPath().toStdString() + "/data";
    std::error_code error;
    std::filesystem::remove_all(data, error);
    if (!installEngineData(data, reason)) return false;
    if (!writeBoxWorld(data, "default", "1 0 0") || !writeBoxWorld(data, "weather", "0 0 1", true))
        return (reason = "the box world was not written", false);
    return true;
}
