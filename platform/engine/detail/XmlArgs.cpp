#include "platform/engine/detail/XmlArgs.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/detail/XmlValues.h"

namespace Unigine {
namespace detail {

namespace {

template <class T>
void readArg(const Xml& xml, const char* name, T& value) {
    if (!xml.isArg(name)) return;
    std::vector<double> numbers;
    if (parseNumbers(xml.getArg(name), 1, numbers) && std::fabs(numbers[0]) <= double(std::numeric_limits<T>::max()))
        value = T(numbers[0]);
    else
        Log::warning("Node file: bad %s %s \"%s\"", xml.getName(), name, xml.getArg(name));
}

}  // namespace

void writeNumberArg(Xml& xml, const char* name, double value) {
    xml.setArg(name, formatDouble(value).c_str());
}

void writeSwitchArg(Xml& xml, const char* name, bool value) {
    xml.setArg(name, value ? "1" : "0");
}

void readNumberArg(const Xml& xml, const char* name, float& value) {
    readArg(xml, name, value);
}

void readNumberArg(const Xml& xml, const char* name, int& value) {
    readArg(xml, name, value);
}

void readSwitchArg(const Xml& xml, const char* name, bool& value) {
    float number = value ? 1.0f : 0.0f;
    readArg(xml, name, number);
    value = number != 0.0f;
}

}  // namespace detail
}  // namespace Unigine
