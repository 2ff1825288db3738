#pragma once
// A deterministic, source-like DOS text for the benchmarks: by default 60,000 lines of about
// 850 KB with CR LF line ends, a fifth of them empty, tab indentation, lines of 0 to 120
// columns and a few long runs of blanks. The same seed always gives the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvek::bench {

class SampleRandom {
public:
    explicit SampleRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next() {
        // xorshift64*: small, fast and the same on every platform.
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state_;
};

inline constexpr std::array<std::string_view, 24> sample_words = {
    "int", "return", "if", "else", "for", "while", "count", "index", "buffer", "line", "text", "size",
    "value", "next", "store", "entry", "block", "offset", "const", "auto", "result", "key", "row", "x",
};
inline constexpr std::array<std::string_view, 10> sample_punctuation = {
    " = ", "(", ");", " + ", ", ", "[i]", " == ", "->", "{", "}",
};

// One line's text (without its line end), `columns` long at most, with its indentation.
inline void append_sample_line(std::string& out, SampleRandom& random, int columns_wanted) {
    const int depth = std::min(random.below(4), columns_wanted / 8);
    out.append(static_cast<std::size_t>(depth), '\t');
    int column = depth * 8;
    const int end = std::min(120, column + columns_wanted);
    bool word_next = true;
    while (column < end) {
        const std::string_view piece = word_next ? sample_words[static_cast<std::size_t>(random.below(24))]
                                                 : sample_punctuation[static_cast<std::size_t>(random.below(10))];
        word_next = !word_next;
        const auto room = static_cast<std::size_t>(end - column);
        const std::string_view kept = piece.substr(0, std::min(piece.size(), room));
        out.append(kept);
        column += static_cast<int>(kept.size());
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
}

inline std::string make_sample_text(int line_count = 60000, std::uint64_t seed = 1) {
    SampleRandom random(seed);
    std::string out;
    out.reserve(static_cast<std::size_t>(line_count) * 15);
    for (int n = 0; n < line_count; ++n) {
        const int kind = random.below(100);
        if (kind < 20) {
            // an empty line
        } else if (n % 1500 == 777) {
            // A comment aligned far to the right: a long run of blanks inside the line.
            out.append("x = 1;");
            out.append(static_cast<std::size_t>(40 + random.below(70)), ' ');
            out.append("// *");
        } else {
            // Mostly short lines, now and then a long one, up to 120 columns.
            const int columns = kind < 95 ? 1 + random.below(11) + random.below(11) : 20 + random.below(100);
            append_sample_line(out, random, columns);
        }
        out.append("\r\n");
    }
    out.push_back('\x1A');
    return out;
}

// A C-like text heavy in tabs and blank runs, as real sources are: 60,000 lines of about
// 910 KB with CR LF line ends (no Ctrl-Z): indentation by one to five tabs, declarations whose
// names are aligned with tabs, comments aligned after runs of blanks, and block comments.
// The word "count" occurs about 4,500 times (the change-all measure replaces it). The same seed
// always gives the same bytes.
inline std::string make_tab_heavy_text(int line_count = 60000, std::uint64_t seed = 7) {
    constexpr std::array<std::string_view, 8> types = {"int", "long", "char *", "struct node *", "size_t",
                                                       "unsigned", "double", "const char *"};
    constexpr std::array<std::string_view, 6> comments = {"the next entry", "bytes left", "where it ends",
                                                          "keeps the old value", "see above", "none yet"};
    SampleRandom random(seed);
    std::string out;
    out.reserve(static_cast<std::size_t>(line_count) * 16);
    for (int n = 0; n < line_count; ++n) {
        const int kind = random.below(100);
        const auto tabs = static_cast<std::size_t>(1 + random.below(3) + random.below(3));
        if (kind < 17) {
            // an empty line
        } else if (kind < 22) {
            out.append(kind < 17 ? "/*" : "\t *");
            out.append(" ");
            out.append(comments[static_cast<std::size_t>(random.below(6))]);
        } else if (kind < 42) {
            // A declaration, its name aligned with tabs, now and then a comment after blanks.
            out.append(tabs, '\t');
            out.append(types[static_cast<std::size_t>(random.below(8))]);
            out.append(static_cast<std::size_t>(1 + random.below(2)), '\t');
            out.append(random.below(4) == 0 ? std::string_view("count") : sample_words[static_cast<std::size_t>(random.below(24))]);
            out.append(";");
            if (random.below(3) == 0) {
                out.append(static_cast<std::size_t>(4 + random.below(16)), ' ');
                out.append("/* ");
                out.append(comments[static_cast<std::size_t>(random.below(6))]);
                out.append(" */");
            }
        } else {
            out.append(tabs, '\t');
            append_sample_line(out, random, 1 + random.below(7) + random.below(6));
            if (random.below(8) == 0) {
                out.append("\t\t/* ");
                out.append(comments[static_cast<std::size_t>(random.below(6))]);
                out.append(" */");
            }
        }
        out.append("\r\n");
    }
    return out;
}

}  // namespace talvek::bench
