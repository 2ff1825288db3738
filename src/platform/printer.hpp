#pragma once
// BIOS printer service (interrupt 17h) for LPT1..LPT3 (ports 0..2).
#include <cstdint>

namespace talvek::platform {

namespace printer_status {
inline constexpr std::uint8_t time_out = 0x01;
inline constexpr std::uint8_t io_error = 0x08;
inline constexpr std::uint8_t selected = 0x10;
inline constexpr std::uint8_t out_of_paper = 0x20;
inline constexpr std::uint8_t acknowledge = 0x40;
inline constexpr std::uint8_t not_busy = 0x80;
}  // namespace printer_status

class Printer {
public:
    virtual ~Printer() = default;
    virtual std::uint8_t initialise(int port) = 0;              // function 1
    virtual std::uint8_t print(int port, std::uint8_t byte) = 0;  // function 0
    virtual std::uint8_t status(int port) = 0;                    // function 2
    // One print command is one job: this hands what was printed on the port to its target.
    virtual void end_job(int port) = 0;
};

}  // namespace talvek::platform
