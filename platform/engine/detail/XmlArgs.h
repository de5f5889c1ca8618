#pragma once

#include "platform/engine/Xml.h"

namespace Unigine {
namespace detail {

// Settings of a node kind as attributes of one of its elements ("player", "gui").
void writeNumberArg(Xml& xml, const char* name, double value);
void writeSwitchArg(Xml& xml, const char* name, bool value);
// Leave value as it was when the attribute is absent, or bad (logged) or out
// of the value's range.
void readNumberArg(const Xml& xml, const char* name, float& value);
void readNumberArg(const Xml& xml, const char* name, int& value);
void readSwitchArg(const Xml& xml, const char* name, bool& value);

// One list of a kind's attributes serves both ways: the list calls number and
// flag of the writer or of the reader.
struct ArgWriter {
    Xml& xml;
    void number(const char* name, double value) const { writeNumberArg(xml, name, value); }
    void flag(const char* name, bool value) const { writeSwitchArg(xml, name, value); }
};

struct ArgReader {
    const Xml& xml;
    template <class Value>
    void number(const char* name, Value& value) const {
        readNumberArg(xml, name, value);
    }
    void flag(const char* name, bool& value) const { readSwitchArg(xml, name, value); }
};

}  // namespace detail
}  // namespace Unigine
