/*
 * Sorts command words into positional operands, flags and options with values, then hands the
 * values out as text, whole numbers or seconds. The constructor does the sorting and stops at the
 * first problem, so callers should look at problem() before using the rest. The number readers
 * return true and leave the caller's default alone when the option is absent.
 */
#include "cli/CommandOptions.h"

#include <charconv>
#include <cmath>

namespace veltrane {

CommandOptions::CommandOptions(const std::vector<std::string>& operands,
                               const std::set<std::string>& withValue, const std::set<std::string>& flags)
{
    for (std::size_t i = 0; i < operands.size() && m_problemKind == Problem::None; ++i) {
        const std::string& a = operands[i];
        // An empty word or a lone "-" is positional, but "-5" is taken for an option.
        if (a.size() < 2 || a[0] != '-') {
            m_positional.push_back(a);
            continue;
        }
        const std::size_t equals = a.find('=');
        const std::string name = a.substr(0, equals);
        // A flag takes no value: "--json=1" falls through to the unknown options.
        if (flags.count(name) && equals == std::string::npos) {
            m_flags.insert(name);
        } else if (!withValue.count(name)) {
            m_problemKind = Problem::UnknownOption;
            m_problemOperand = a;
        } else if (equals != std::string::npos) {
            // Only the first "=" splits, so "--expect=a=b" gives "a=b". A repeated option keeps
            // its last value.
            m_values[name] = a.substr(equals + 1);
        } else if (i + 1 < operands.size()) {
            // Takes the next word whatever it looks like, even one starting with "-".
            m_values[name] = operands[++i];
        } else {
            m_problemKind = Problem::MissingValue;
            m_problemOperand = name;
        }
    }
}

std::string CommandOptions::problem() const
{
    switch (m_problemKind) {
    case Problem::None:
        break;
    case Problem::UnknownOption:
        return "unknown option \"" + m_problemOperand + "\"";
    case Problem::MissingValue:
        return m_problemOperand + " needs a value";
    }
    return {};
}

std::optional<std::string> CommandOptions::value(const std::string& name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? std::nullopt : std::optional(found->second);
}

bool CommandOptions::count(const std::string& name, std::size_t& into, std::string& problem, std::size_t most,
                           std::size_t least) const
{
    const std::optional<std::string> text = value(name);
    if (!text) {
        return true;
    }
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    // from_chars stops quietly at the first character it cannot use, so the end check is what
    // refuses "12x".
    if (ec != std::errc() || end != text->data() + text->size() || n < least || n > most) {
        problem = name + " needs a whole number from " + std::to_string(least) + " to " +
                  std::to_string(most) + ", not \"" + *text + "\"";
        return false;
    }
    into = n;
    return true;
}

bool CommandOptions::seconds(const std::string& name, std::chrono::milliseconds& into,
                             std::string& problem) const
{
    const std::optional<std::string> text = value(name);
    if (!text) {
        return true;
    }
    double s = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), s);
    // Written as !(s > 0) so that "nan", which from_chars accepts, is refused too.
    if (ec != std::errc() || end != text->data() + text->size() || !(s > 0) || s > 86400) {
        problem = name + " needs a number of seconds above zero, not \"" + *text + "\"";
        return false;
    }
    // 2.5 gives 2500 ms; 0.0004 would round to zero, so it is raised to 1.
    into = std::chrono::milliseconds(std::max<long long>(1, std::llround(s * 1000)));
    return true;
}

} // namespace veltrane
