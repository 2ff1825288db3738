#pragma once
// The terminfo strings of xterm-256color written out, for the screen writer's tests and
// benchmark: what the writer sends is then the same on every machine.
#include "terminal/terminal_codes.hpp"

namespace talvek::terminal::test {

// xterm-256color's strings, as its terminfo entry has them.
inline codes::Capabilities xterm_256color() {
    codes::Capabilities c;
    c.clear = "\x1b[H\x1b[2J";
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.hpa = "\x1b[%i%p1%dG";
    c.cuf = "\x1b[%p1%dC";
    c.cub = "\x1b[%p1%dD";
    c.cuu = "\x1b[%p1%dA";
    c.cud = "\x1b[%p1%dB";
    c.cub1 = "\b";
    c.cuu1 = "\x1b[A";
    c.cud1 = "\n";
    c.cr = "\r";
    c.sc = "\x1b" "7";
    c.rc = "\x1b" "8";
    c.sgr0 = "\x1b(B\x1b[m";
    c.bold = "\x1b[1m";
    c.smul = "\x1b[4m";
    c.rev = "\x1b[7m";
    c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    c.smacs = "\x1b(0";
    c.rmacs = "\x1b(B";
    c.acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    c.civis = "\x1b[?25l";
    c.cnorm = "\x1b[?12l\x1b[?25h";
    c.am = true;
    c.xenl = true;
    return c;
}

// The same with the line scrolling strings, inserting and deleting characters, and the
// background-colour erase.
inline codes::Capabilities xterm_256color_scrolling() {
    auto c = xterm_256color();
    c.csr = "\x1b[%i%p1%d;%p2%dr";
    c.ind = "\n";
    c.indn = "\x1b[%p1%dS";
    c.ri = "\x1bM";
    c.rin = "\x1b[%p1%dT";
    c.il1 = "\x1b[L";
    c.il = "\x1b[%p1%dL";
    c.dl1 = "\x1b[M";
    c.dl = "\x1b[%p1%dM";
    c.dch1 = "\x1b[P";
    c.dch = "\x1b[%p1%dP";
    c.ich = "\x1b[%p1%d@";
    c.bce = true;
    return c;
}

}  // namespace talvek::terminal::test
