#pragma once

namespace EditorShared {

// Start of the editor common library in a program or plug-in.
class CommonPlugin {
public:
    // Registers the resources "/EditorShared/images/" and "/EditorShared/qmls/"
    // (already registered when the library is loaded) and reads the editor
    // configuration.
    static void init();
    static void unInit();
};

}  // namespace EditorShared
