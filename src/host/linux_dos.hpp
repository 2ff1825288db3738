#pragma once
// The DOS services that are neither files nor memory: the command tail and console text.
#include <string>
#include <string_view>

#include "platform/machine.hpp"

namespace talvek::host {

class LinuxDos final : public platform::Dos {
public:
    // `tail` as DOS would pass it (see `tail_for`); console text is added to `console`, which
    // the program prints once the terminal is the user's again.
    LinuxDos(std::string tail, std::string& console);

    // The command tail of a program started with one argument, a DOS path: a blank and the
    // path, cut to the 126 characters a tail holds; "" without argument.
    static std::string tail_for(std::string_view dos_argument);

    void print_text(std::string_view text) override;
    std::string command_tail() override { return tail_; }

private:
    std::string tail_;
    std::string& console_;
};

}  // namespace talvek::host
