#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrane {

// The operands of one veltrane-proxy command: "--name VALUE" or "--name=VALUE" for options that
// take a value, "--name" for flags, the rest positional. An option the command does not know is a
// problem, and so is one without its value.
class CommandOptions final
{
public:
    enum class Problem { None, UnknownOption, MissingValue };

    CommandOptions(const std::vector<std::string>& operands, const std::set<std::string>& withValue,
                   const std::set<std::string>& flags);

    // What is wrong with the operands, in words; empty when nothing is.
    std::string problem() const;
    // The same for a command that words its own message: the kind, and what it is about (the
    // operand as given for an unknown option, the option's name for a missing value).
    Problem problemKind() const { return m_problemKind; }
    const std::string& problemOperand() const { return m_problemOperand; }
    const std::vector<std::string>& positional() const { return m_positional; }
    bool flag(const std::string& name) const { return m_flags.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const;

    // The option's value read into `into` when given; false with `problem` set when it is not a
    // whole number from `least` to `most` (count) or a number of seconds above zero, a day at most
    // (seconds).
    bool count(const std::string& name, std::size_t& into, std::string& problem, std::size_t most,
               std::size_t least = 1) const;
    bool seconds(const std::string& name, std::chrono::milliseconds& into, std::string& problem) const;

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
    std::vector<std::string> m_positional;
    Problem m_problemKind = Problem::None;
    std::string m_problemOperand;
};

} // namespace veltrane
