// Writes the benchmarks' 60,000-line sample text to a file, so that programs outside this build
// (the peer comparison) can open exactly the bytes the in-process benchmarks use.
// Usage: make_sample FILE [LINES]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sample_text.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sample FILE [LINES]\n");
        return 2;
    }
    const int lines = argc > 2 ? std::atoi(argv[2]) : 60000;
    if (lines <= 0) {
        std::fprintf(stderr, "make_sample: the line count must be positive\n");
        return 2;
    }
    const std::string text = talvek::bench::make_sample_text(lines);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
