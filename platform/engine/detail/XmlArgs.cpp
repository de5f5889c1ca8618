/*
 * Stores single settings as XML attributes and reads them back, leaving the text form to the
 * functions of XmlValues. A reader changes value only after the whole text has parsed and fits the
 * type, so the caller's default survives.
 */
#include "platform/engine/detail/XmlArgs.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/detail/XmlValues.h"

namespace Unigine {
namespace detail {

namespace {

void warnBadArg(const Xml& xml, const char* name, const std::string& reason) {
    Log::warning("Node file: bad %s %s \"%s\": %s", xml.getName(), name, xml.getArg(name), reason.c_str());
}

}  // namespace

void writeNumberArg(Xml& xml, const char* name, double value) {
    xml.setArg(name, formatDouble(value).c_str());
}

void writeSwitchArg(Xml& xml, const char* name, bool value) {
    xml.setArg(name, value ? "1" : "0");
}

void readNumberArg(const Xml& xml, const char* name, float& value) {
    if (!xml.isArg(name)) return;
    std::vector<float> numbers;
    std::string reason;
    if (parseFloatNumbers(xml.getArg(name), 1, numbers, reason))
        value = numbers[0];
    else
        warnBadArg(xml, name, reason);
}

// Parsed as a double and cut toward zero: "2.9" gives 2. The range is checked before the cast,
// which is undefined beyond it; the check is symmetric, so -2147483648 is refused too.
void readNumberArg(const Xml& xml, const char* name, int& value) {
    if (!xml.isArg(name)) return;
    std::vector<double> numbers;
    std::string reason;
    if (!parseNumbers(xml.getArg(name), 1, numbers, reason))
        warnBadArg(xml, name, reason);
    else if (std::fabs(numbers[0]) > double(std::numeric_limits<int>::max()))
        warnBadArg(xml, name, formatDouble(numbers[0]) + " is beyond the int range");
    else
        value = int(numbers[0]);
}

void readSwitchArg(const Xml& xml, const char* name, bool& value) {
    // Starting from the current value brings it back unchanged when the attribute is absent or
    // bad. Numbers other than 0 mean true.
    float number = value ? 1.0f : 0.0f;
    readNumberArg(xml, name, number);
    value = number != 0.0f;
}

}  // namespace detail
}  // namespace Unigine
