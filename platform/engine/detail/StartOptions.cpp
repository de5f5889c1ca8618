/*
 * Parses the command line as name and value pairs into a fresh StartOptions. Bad input is warned
 * about and skipped, so parsing always goes on to the end. The result is returned, not stored in
 * the shared startOptions() object.
 */
#include <cstdlib>
#include <string>

#include "platform/engine/Base.h"
#include "platform/engine/detail/EngineFrame.h"

namespace Unigine {
namespace detail {

namespace {

bool readInt(const std::string& text, int& value) {
    char* end = nullptr;
    const long read = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number from 1 to 16384: "800px" stops at the p and fails. Value is
    // untouched on failure, so the earlier setting stays.
    if (text.empty() || *end || read <= 0 || read > 16384) return false;
    value = int(read);
    return true;
}

}  // namespace

StartOptions& startOptions() {
    static StartOptions options;
    return options;
}

StartOptions parseStartOptions(int argc, char** argv) {
    StartOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i] ? argv[i] : "", value = argv[i + 1] ? argv[i + 1] : "";
        bool good = true;
        if (name == "-data_path") {
            options.dataPath = value;
        } else if (name == "-video_app") {
            good = value == "opengl" || value == "null";
            if (good) options.videoApp = value;
        } else if (name == "-video_width") {
            good = readInt(value, options.videoWidth);
        } else if (name == "-video_height") {
            good = readInt(value, options.videoHeight);
        } else if (name == "-game_ifps") {
            char* end = nullptr;
            const float step = std::strtof(value.c_str(), &end);
            // Written as range checks that must hold, so "nan" and "inf" are refused too.
            good = !value.empty() && !*end && step >= 0.0f && step < 10.0f;
            if (good) options.gameIFps = step;
        } else if (name == "-world") {
            options.world = value;
        } else {
            Log::warning("Engine: unknown option \"%s\"", name.c_str());
            // The value after an unknown name is skipped with it.
            continue;
        }
        if (!good) Log::warning("Engine: bad value \"%s\" of %s", value.c_str(), name.c_str());
    }
    // The program name plus whole pairs makes argc odd. With argc 4 the loop reads arguments 1 and
    // 2, and argument 3 is left over.
    if (argc > 1 && argc % 2 == 0) Log::warning("Engine: option \"%s\" has no value", argv[argc - 1]);
    return options;
}

}  // namespace detail
}  // namespace Unigine
