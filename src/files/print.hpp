#pragma once
// Printing on LPT1..LPT3 through the BIOS printer service: the text from the current line to the
// end in pages (optional heading and line numbers), or one form feed. Each command is one job.
#include <cstdint>
#include <span>

namespace talvek {

struct Editor;

// The print command codes: bit 20h prints lines, bit 40h ejects a page, the low three bits
// (1, 2, 4) choose LPT1, LPT2 or LPT3.
namespace print_code {
inline constexpr int print_lines = 0x20;
inline constexpr int eject_page = 0x40;
inline constexpr int port_bits = 0x07;
inline constexpr int lpt1 = 0x01, lpt2 = 0x02, lpt3 = 0x04;
}  // namespace print_code

// p1..p3 or pf1..pf3, by their command code.
void run_print_command(Editor& editor, int code);

// Initialises the command's port unless it was prepared before; shows the time-out or the
// printer-error message and fails when the printer does not answer.
bool prepare_printer(Editor& editor, int code);
// Prints lines from the current line to the last; messages on the message row.
void print_text(Editor& editor, int code);
// Sends one form feed.
void form_feed(Editor& editor, int code);
// Sends bytes to the printer in use; fails at the first byte whose status shows an I/O error.
bool send_bytes(Editor& editor, std::span<const std::uint8_t> bytes);

}  // namespace talvek
