// Writes a benchmark text to standard output, for the comparison with vim: the sample text
// (60,000 source-like lines, about 850 KB), or with --tab-heavy the C-like text heavy in tabs
// and blank runs (60,000 lines, about 910 KB).
//     write_sample_text [--tab-heavy] [LINES]
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "sample_text.hpp"

int main(int argc, char** argv) {
    bool tab_heavy = false;
    int lines = 60000;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--tab-heavy") tab_heavy = true;
        else lines = std::atoi(argv[i]);
    }
    const std::string text = tab_heavy ? talvek::bench::make_tab_heavy_text(lines) : talvek::bench::make_sample_text(lines);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
