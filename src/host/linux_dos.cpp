#include "host/linux_dos.hpp"

namespace talvek::host {
namespace {
constexpr std::size_t tail_capacity = 126;
}

LinuxDos::LinuxDos(std::string tail, std::string& console) : tail_(std::move(tail)), console_(console) {}

std::string LinuxDos::tail_for(std::string_view dos_argument) {
    if (dos_argument.empty()) return {};
    std::string tail(1, ' ');
    tail.append(dos_argument.substr(0, tail_capacity - 1));
    return tail;
}

void LinuxDos::print_text(std::string_view text) {
    // Service 09h prints up to the "$" that ends the text.
    console_ += text.substr(0, text.find('$'));
}

}  // namespace talvek::host
