/*
 * Turns terminfo entries into bytes that are ready to send, without sending them. Strings and
 * flags are looked up in the terminal description that ncurses holds as current, so setupterm must
 * have succeeded before terminfo_capabilities runs. Each string loses its delays on the way in,
 * and again after its parameters are filled in. Joining renditions and judging the save and
 * restore pair are plain text work on their arguments and need no terminal.
 */
#include "terminal/terminal_codes.hpp"

#define NCURSES_WIDECHAR 1
// Like the define above, this must come before the curses header, which reads it while being
// included.
#define NCURSES_NOMACROS 1
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif
#include <term.h>

#include <array>
#include <optional>

namespace talvek::terminal::codes {
namespace {

std::string string_capability(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr answers null for a string the terminal lacks and -1 for a name that is no string
    // capability; both become an empty string here.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return without_padding(value);
}

// tigetflag gives -1 for a name that is no flag, so only a positive answer counts as set.
bool flag_capability(const char* name) { return tigetflag(name) > 0; }

// The parameters of an SGR sequence starting at `at` ("ESC [ digits and semicolons m"), and
// the length of the whole sequence; nothing when the bytes there are no such sequence.
struct Rendition {
    // A view into the scanned bytes, valid only as long as they are.
    std::string_view parameters;
    std::size_t length;
};
std::optional<Rendition> rendition_at(std::string_view bytes, std::size_t at) {
    if (bytes.substr(at, 2) != "\x1b[") return std::nullopt;
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    // Private sequences fail here: in "ESC [ > 4 m" the scan stops at ">", which is not "m".
    if (end >= bytes.size() || bytes[end] != 'm') return std::nullopt;
    // For "ESC [ 1 m" at 0, end is 3, giving the parameter "1" and length 4.
    return Rendition{bytes.substr(at + 2, end - at - 2), end + 1 - at};
}

}  // namespace

std::string without_padding(std::string_view capability) {
    // A delay "$<5>", "$<2*>" or "$<10/>" is for tputs to turn into a pause; written out as it
    // stands it would show as text on the screen.
    std::string plain;
    plain.reserve(capability.size());
    std::size_t at = 0;
    while (at < capability.size()) {
        if (capability.substr(at, 2) == "$<") {
            std::size_t end = at + 2;
            while (end < capability.size() &&
                   ((capability[end] >= '0' && capability[end] <= '9') || capability[end] == '.' ||
                    capability[end] == '*' || capability[end] == '/'))
                ++end;
            // At least one character must stand between the brackets, so "$<>" and an unclosed
            // "$<5" are kept as text.
            if (end < capability.size() && capability[end] == '>' && end > at + 2) {
                at = end + 1;
                continue;
            }
        }
        plain += capability[at++];
    }
    return plain;
}

bool understands_cursor_style(std::string_view term, bool has_style_capability) {
    if (has_style_capability) return true;
    constexpr std::array<std::string_view, 10> families = {"xterm", "tmux", "screen", "vte", "gnome", "konsole",
                                                           "rxvt", "alacritty", "foot", "kitty"};
    for (const auto family : families) {
        // A prefix is enough, so "xterm-256color" counts as xterm; an empty name matches none.
        if (term.substr(0, family.size()) == family) return true;
    }
    return false;
}

// The strings are copies, so they stay usable after the ncurses terminal is deleted.
Capabilities terminfo_capabilities() {
    Capabilities c;
    c.clear = string_capability("clear");
    c.cup = string_capability("cup");
    c.hpa = string_capability("hpa");
    c.cuf = string_capability("cuf");
    c.cub = string_capability("cub");
    c.cuu = string_capability("cuu");
    c.cud = string_capability("cud");
    c.cub1 = string_capability("cub1");
    c.cuu1 = string_capability("cuu1");
    c.cud1 = string_capability("cud1");
    c.cr = string_capability("cr");
    c.sc = string_capability("sc");
    c.rc = string_capability("rc");
    c.sgr0 = string_capability("sgr0");
    c.bold = string_capability("bold");
    c.smul = string_capability("smul");
    c.rev = string_capability("rev");
    c.setaf = string_capability("setaf");
    c.setab = string_capability("setab");
    c.smacs = string_capability("smacs");
    c.rmacs = string_capability("rmacs");
    c.acsc = string_capability("acsc");
    c.civis = string_capability("civis");
    c.cnorm = string_capability("cnorm");
    c.csr = string_capability("csr");
    c.ind = string_capability("ind");
    c.indn = string_capability("indn");
    c.ri = string_capability("ri");
    c.rin = string_capability("rin");
    c.il1 = string_capability("il1");
    c.il = string_capability("il");
    c.dl1 = string_capability("dl1");
    c.dl = string_capability("dl");
    c.dch1 = string_capability("dch1");
    c.dch = string_capability("dch");
    c.ich1 = string_capability("ich1");
    c.ich = string_capability("ich");
    c.am = flag_capability("am");
    c.xenl = flag_capability("xenl");
    c.bce = flag_capability("bce");
    return c;
}

std::string expand(const std::string& capability, int first) {
    if (capability.empty()) return {};
    const char* expanded = tiparm(capability.c_str(), first);
    // A delay may itself hold a parameter: "$<%p1%d>" passes the first stripping and becomes
    // "$<5>" only here, so the result is stripped again. This also copies it out of the buffer
    // tiparm reuses.
    return expanded != nullptr ? without_padding(expanded) : std::string();
}

std::string expand(const std::string& capability, int first, int second) {
    if (capability.empty()) return {};
    const char* expanded = tiparm(capability.c_str(), first, second);
    return expanded != nullptr ? without_padding(expanded) : std::string();
}

bool restore_brings_back_rendition(const Capabilities& capabilities) {
    // The literals are split because "\x1b7" would be read as one longer hex escape.
    return capabilities.sc == "\x1b" "7" && capabilities.rc == "\x1b" "8";
}

std::string join_renditions(std::string_view bytes) {
    std::string joined;
    joined.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto first = rendition_at(bytes, at);
        if (!first) {
            joined += bytes[at++];
            continue;
        }
        // An empty list means reset and is spelled out as "0", so "ESC [ m ESC [ 1 m" gives "ESC [
        // 0;1 m" and the reset still comes first.
        std::string parameters(first->parameters.empty() ? "0" : first->parameters);
        at += first->length;
        while (const auto next = rendition_at(bytes, at)) {
            parameters += ';';
            parameters += next->parameters.empty() ? "0" : next->parameters;
            at += next->length;
        }
        // A lone reset keeps its short form.
        joined += "\x1b[";
        // False only for a lone "ESC [ m"; a lone "ESC [ 0 m" keeps its zero.
        if (parameters != "0" || !first->parameters.empty()) joined += parameters;
        joined += 'm';
    }
    return joined;
}

}  // namespace talvek::terminal::codes
