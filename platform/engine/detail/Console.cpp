/*
 * Queues console lines, runs them on flush() and edits the line being typed. run() stores a line,
 * flush() takes the queue and execute() parses each line and picks a target: built-in commands
 * first, then variables, then registered commands. Typed characters come in through editUnicode()
 * and control keys through editKey(), where Return sends the edited line to the same queue.
 */
#include "platform/engine/Console.h"

#include <cstdint>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/ConsoleLine.h"

namespace Unigine {

Console* Console::get() {
    static Console console;
    return &console;
}

Console::Console() : variables_{{"render_shadows", 1}, {"render_motion_blur", 0}} {}

int Console::addCommand(const char* name, const char* description, CallbackBase* callback) {
    // Takes ownership before the checks, so a rejected registration still deletes the callback.
    // Registering an existing name replaces its callback.
    std::unique_ptr<CallbackBase> owned(callback);
    const std::string command = name ? name : "";
    if (command.empty() || !detail::isConsoleName(command) || !owned) {
        Log::error("Console::addCommand(): bad command \"%s\"", command.c_str());
        return 0;
    }
    commands_[command] = Command{description ? description : "", std::move(owned)};
    return 1;
}

int Console::removeCommand(const char* name) {
    return commands_.erase(name ? name : "") ? 1 : 0;
}

// The three built-ins are listed by hand because they live in execute() and not in commands_; a
// new one has to be added in both places.
int Console::isCommand(const char* name) const {
    const std::string command = name ? name : "";
    return commands_.count(command) || command == "world_load" || command == "world_reload" ||
           command == "quit";
}

int Console::isVariable(const char* name) const {
    return variables_.count(name ? name : "") ? 1 : 0;
}

int Console::getInt(const char* name) const {
    const auto found = variables_.find(name ? name : "");
    return found == variables_.end() ? 0 : found->second;
}

void Console::setInt(const char* name, int value) {
    const auto found = variables_.find(name ? name : "");
    // Unknown names are refused rather than created, so the set of variables stays as the
    // constructor made it.
    if (found == variables_.end()) {
        Log::error("Console::setInt(): unknown variable \"%s\"", name ? name : "");
        return;
    }
    found->second = value;
}

void Console::run(const char* line) {
    if (line && *line) queue_.emplace_back(line);
}

void Console::reset() {
    queue_.clear();
    quit_ = false;
}

void Console::flush() {
    std::deque<std::string> lines;
    // Swapping first means a line queued by a running command waits for the next flush() instead
    // of growing the list being walked.
    lines.swap(queue_);
    for (const std::string& line : lines) execute(line);
}

void Console::execute(const std::string& line) {
    const detail::ConsoleLine parsed = detail::parseConsoleLine(line);
    if (parsed.command.empty()) return;
    if (parsed.command == "world_load") {
        // Uses the raw rest of the line, not the split arguments, so world_load my world loads "my
        // world" even without quotes.
        const std::string name = detail::quotedRest(parsed.rest);
        if (name.empty())
            Log::warning("Console: world_load needs a world name");
        else
            World::get()->load(name.c_str());
    } else if (parsed.command == "world_reload") {
        if (*World::get()->getName()) World::get()->load(World::get()->getName());
    } else if (parsed.command == "quit") {
        // Just raises the flag; the remaining lines of this flush() still run.
        quit_ = true;
    } else if (variables_.count(parsed.command)) {
        int& variable = variables_[parsed.command];
        long long value = 0;
        // "render_shadows 0" has two arguments and sets the value, the name alone prints it.
        // Parsing goes into a separate long long, so bad input leaves the variable unchanged.
        if (parsed.arguments.size() == 2 && detail::parseConsoleInt(parsed.arguments[1], value))
            variable = int(value);
        else if (parsed.arguments.size() == 1)
            Log::message("%s = %d", parsed.command.c_str(), variable);
        else
            Log::warning("Console: %s takes one whole number", parsed.command.c_str());
    } else if (const auto found = commands_.find(parsed.command); found != commands_.end()) {
        std::vector<char*> argv;
        // A modifiable copy, since the callback gets char pointers. They point into this local
        // vector and are valid for the duration of the call.
        std::vector<std::string> arguments = parsed.arguments;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        // The list ends with null as in main(), and the count passed below leaves that entry out.
        // The command itself is argument 0.
        argv.push_back(nullptr);
        found->second.callback->run(reinterpret_cast<void*>(intptr_t(arguments.size())), argv.data());
    } else {
        Log::warning("Console: unknown command \"%s\"", parsed.command.c_str());
    }
}

void Console::editKey(int key) {
    if (key == App::KEY_RETURN) {
        run(edited_.c_str());
        edited_.clear();
    } else if (key == App::KEY_BACKSPACE) {
        while (!edited_.empty() && (edited_.back() & 0xC0) == 0x80) edited_.pop_back();
        // The loop above removes UTF-8 continuation bytes (10xxxxxx) and this the lead byte, so C3
        // A9 disappears in one key press.
        if (!edited_.empty()) edited_.pop_back();
    } else if (key == App::KEY_ESC) {
        active_ = false;
    }
}

void Console::editUnicode(unsigned code) {
    // Control characters are dropped here; Return, Backspace and Esc are handled by editKey().
    if (code < 32 || code == 127 || code > 0x10FFFF) return;
    if (code < 0x80) {
        edited_ += char(code);
    } else if (code < 0x800) {
        // Encodes as UTF-8, six bits per continuation byte: 0xE9 becomes C3 (0xC0 | 3) and A9
        // (0x80 | 0x29).
        edited_ += char(0xC0 | (code >> 6));
        edited_ += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        edited_ += char(0xE0 | (code >> 12));
        edited_ += char(0x80 | ((code >> 6) & 0x3F));
        edited_ += char(0x80 | (code & 0x3F));
    } else {
        edited_ += char(0xF0 | (code >> 18));
        edited_ += char(0x80 | ((code >> 12) & 0x3F));
        edited_ += char(0x80 | ((code >> 6) & 0x3F));
        edited_ += char(0x80 | (code & 0x3F));
    }
}

}  // namespace Unigine
