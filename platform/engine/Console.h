#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Base.h"

namespace Unigine {

// The engine console. A line runs one command only, at the next engine update:
// there are no separators, so no text inside a line can start another command.
// Built in: world_load "<name>", world_reload, quit and the variables
// render_shadows (1) and render_motion_blur (0): "name v" sets, "name" logs.
class Console {
public:
    static Console* get();

    // The console owns the callback; it runs with (argc, argv), argv[0] the command.
    int addCommand(const char* name, const char* description, CallbackBase* callback);
    int removeCommand(const char* name);
    int isCommand(const char* name) const;
    int isVariable(const char* name) const;
    int getInt(const char* name) const;
    void setInt(const char* name, int value);
    // Queues the line.
    void run(const char* line);
    void setActivity(int active) { active_ = active != 0; }
    int getActivity() const { return active_ ? 1 : 0; }
    // The line being edited while the console is active.
    const char* getLine() const { return edited_.c_str(); }
    // A key while active: text is added, Backspace deletes, Return runs, Escape closes.
    void editKey(int key);
    void editUnicode(unsigned code);

    // Runs the queued lines; the engine calls it at the start of each update.
    void flush();
    int isQuitRequested() const { return quit_ ? 1 : 0; }

private:
    friend class Engine;
    Console();
    void execute(const std::string& line);
    // At the engine's stop: lines not run yet and a quit request go with it.
    void reset();

    struct Command {
        std::string description;
        std::unique_ptr<CallbackBase> callback;
    };
    std::map<std::string, Command> commands_;
    std::map<std::string, int> variables_;
    std::deque<std::string> queue_;
    std::string edited_;
    bool active_ = false;
    bool quit_ = false;
};

}  // namespace Unigine
