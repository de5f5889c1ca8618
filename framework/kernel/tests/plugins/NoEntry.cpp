// A shared library without the plug-in entry.
extern "C" int NotAPlugin() { return 1; }
