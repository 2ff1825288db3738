#pragma once
// Every control sequence the front end sends: the few it sends itself, and the terminal's own
// strings read from terminfo, which the screen writer puts together.
#include <string>
#include <string_view>

namespace talvek::terminal::codes {

// Application cursor and keypad mode (so the keypad sends its own sequences) and xterm's
// modified-keys mode 1 (so Ctrl+Enter, Ctrl+Tab and the like arrive as keys of their own).
inline constexpr std::string_view enter_key_modes = "\x1b[?1h\x1b=\x1b[>4;1m";
// Undoes `enter_key_modes`: modified keys back to the terminal's setting, normal cursor keys
// and keypad.
inline constexpr std::string_view leave_key_modes = "\x1b[>4m\x1b[?1l\x1b>";

// Bracketed paste (so a paste arrives as one piece, not as keys) and mouse reports: presses,
// releases and drags of the buttons and the wheel (1000, 1002) in the SGR form (1006), which
// has no limit on the column.
inline constexpr std::string_view mouse_on = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
inline constexpr std::string_view mouse_off = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
inline constexpr std::string_view paste_on = "\x1b[?2004h";
inline constexpr std::string_view paste_off = "\x1b[?2004l";

// Cursor styles (DECSCUSR): an underline as on a PC, and a block in insert mode. Steady, so that
// they do not fight with the blinking that terminfo's cursor-visibility strings set.
enum class CursorStyle { terminal_default, underline, block };
constexpr std::string_view cursor_style(CursorStyle style) {
    switch (style) {
    case CursorStyle::underline: return "\x1b[4 q";
    case CursorStyle::block: return "\x1b[2 q";
    case CursorStyle::terminal_default: break;
    }
    return "\x1b[0 q";
}

// Whether the terminal is known to take cursor styles: terminfo says so (the "Ss" capability),
// or it is one of the xterm-like terminals that take them without saying.
bool understands_cursor_style(std::string_view term, bool has_style_capability);

// The terminfo strings the screen writer uses (empty where the terminal lacks one). Those with
// parameters are expanded with `expand`.
struct Capabilities {
    std::string clear;   // clears the screen and homes the cursor
    std::string cup;     // cursor to (row, column)
    std::string hpa;     // cursor to (column) on its row
    std::string cuf;     // cursor right (count)
    std::string cub;     // cursor left (count)
    std::string cuu;     // cursor up (count)
    std::string cud;     // cursor down (count)
    std::string cub1;    // cursor left by one
    std::string cuu1;    // cursor up by one
    std::string cud1;    // cursor down by one (a line feed on many terminals: it may return to the first column too)
    std::string cr;      // cursor to the start of its row
    std::string sc;      // save the cursor
    std::string rc;      // restore the saved cursor
    std::string sgr0;    // plain rendition
    std::string bold;
    std::string smul;    // underline
    std::string rev;     // reverse video
    std::string setaf;   // foreground (colour)
    std::string setab;   // background (colour)
    std::string smacs;   // into the line-drawing set
    std::string rmacs;   // out of it
    std::string acsc;    // pairs: a line-drawing letter, then the byte the terminal wants for it
    std::string civis;   // hide the cursor
    std::string cnorm;   // show the cursor
    std::string csr;     // scroll region (top row, bottom row); homes the cursor
    std::string ind;     // scroll up by one at the bottom of the region
    std::string indn;    // scroll up (count)
    std::string ri;      // scroll down by one at the top of the region
    std::string rin;     // scroll down (count)
    std::string il1;     // insert a line at the cursor's row
    std::string il;      // insert lines (count)
    std::string dl1;     // delete the cursor's row
    std::string dl;      // delete lines (count)
    std::string dch1;    // delete the character at the cursor (the rest of the row moves left)
    std::string dch;     // delete characters (count)
    std::string ich1;    // insert a blank at the cursor (the rest of the row moves right)
    std::string ich;     // insert blanks (count)
    bool am = false;     // writing the last column wraps
    bool xenl = false;   // ... only once the next character comes
    bool bce = false;    // erasing fills with the current background colour
};

// The strings of the terminal terminfo is set up for (after setupterm or newterm).
Capabilities terminfo_capabilities();

// A capability with its parameters filled in; empty when the capability is.
// A capability without its terminfo delays ("$<5>").
std::string without_padding(std::string_view capability);
std::string expand(const std::string& capability, int first);
std::string expand(const std::string& capability, int first, int second);

// Whether restoring the cursor brings back the rendition and character set with the position:
// the DEC pair (ESC 7, ESC 8) does; the SCO pair and others may not, so they are not relied on.
bool restore_brings_back_rendition(const Capabilities& capabilities);

// Joins select-graphic-rendition sequences that follow each other into one, the way ECMA-48
// allows: "ESC [ 1 m ESC [ 38;5;87 m" becomes "ESC [ 1;38;5;87 m". Other bytes stay as they are.
std::string join_renditions(std::string_view bytes);

}  // namespace talvek::terminal::codes
