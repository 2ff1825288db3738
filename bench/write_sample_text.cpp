// Writes the benchmark's sample text (60,000 source-like lines, about 850 KB) to standard output,
// for the comparison of opening times.
#include <cstdio>
#include <cstdlib>

#include "sample_text.hpp"

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 60000;
    const std::string text = talvek::bench::make_sample_text(lines);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
