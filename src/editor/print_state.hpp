#pragma once
// What printing keeps for the whole run: the ports already prepared.
#include <cstdint>

namespace talvek {

struct PrintState {
    // Port bits (1 LPT1, 2 LPT2, 4 LPT3) of the printers initialised successfully; a prepared
    // port is not initialised again during the run.
    std::uint8_t prepared_ports = 0;
    int printer_number = 0;  // the BIOS printer of the command being carried out (0 is LPT1)
};

}  // namespace talvek
