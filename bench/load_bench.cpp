// Loading a source-like text of 60,000 lines (about 850 KB) into the line store.
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench_machine.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/frame.hpp"
#include "editor/editor.hpp"
#include "files/line_builder.hpp"
#include "files/load.hpp"
#include "files/text_encoding.hpp"
#include "sample_text.hpp"
#include "startup/startup.hpp"

namespace talvek::bench {
namespace {

// The text is built on the first call and kept until the program ends. Callers ask for it before
// their timed loop, so generating it is not measured, and references to it stay valid.
const std::string& sample() {
    static const std::string text = make_sample_text();
    return text;
}

// Unlike sample(), this text ends without a Ctrl-Z byte.
const std::string& tab_heavy() {
    static const std::string text = make_tab_heavy_text();
    return text;
}

// Opens the file as start-up does: an empty store, flags cleared, the longest line length 1,024.
bool open_file(Editor& editor, std::string_view name) {
    // The rounds share one Editor, so the lines of the previous round are dropped before the next
    // load.
    editor.store.release_store();
    editor.flags.clear_all();
    editor.file.max_line_length = 1024;
    set_name_to_load(editor, name);
    return load_file(editor);
}

// Call this after the loop, while the store still holds the last round's text. A caller that
// loaded anything but the sample must pass its text, or the byte rate is worked out from the wrong
// size.
void report(benchmark::State& state, const Editor& editor, const std::string& text = sample()) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = editor.store.total_lines();
    // The store counts in paragraphs of 16 bytes: 6,400 paragraphs in use are 102,400 bytes, shown
    // as 100 KiB.
    state.counters["store_KiB"] =
        static_cast<double>((editor.store.memory_available() - editor.store.memory_not_allocated()) * 16) / 1024.0;
}

void BM_LoadSampleFromMemoryFiles(benchmark::State& state) {
    // BenchMachine keeps a reference to the file system, so files is declared first and destroyed
    // last.
    MemoryFiles files;
    files.files["C:\\SAMPLE.TXT"] = sample();
    BenchMachine parts(files);
    Editor editor(parts.machine);
    // In paragraphs, the same amount as BenchMachine's default: 73,264 * 16 = 1,172,224 bytes.
    editor.store.set_memory_available(73264);
    for (auto _ : state) {
        if (!open_file(editor, "sample.txt")) state.SkipWithError("the sample did not load");
    }
    report(state, editor);
}
BENCHMARK(BM_LoadSampleFromMemoryFiles)->Unit(benchmark::kMillisecond);

void BM_LoadSampleFromDisk(benchmark::State& state) {
    const auto dir = make_bench_dir();
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the first load. Binary mode keeps the CR LF pairs as they are.
    std::ofstream(dir / "sample.txt", std::ios::binary) << sample();
    host::HostFileSystem files(dir);
    BenchMachine parts(files);
    Editor editor(parts.machine);
    editor.store.set_memory_available(73264);
    for (auto _ : state) {
        // A load that succeeds but leaves a message pending also fails the run.
        if (!open_file(editor, "sample.txt") || editor.file.pending_message) {
            state.SkipWithError("the sample did not load from the host's files");
            // Leaves the loop rather than the function, so that the directory is still removed
            // below.
            break;
        }
    }
    report(state, editor);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSampleFromDisk)->Unit(benchmark::kMillisecond);

// The opening as the user meets it: the load, then the first screen drawn into video memory.
void open_and_draw_first_screen(benchmark::State& state, const std::string& text) {
    MemoryFiles files;
    files.files["C:\\SAMPLE.TXT"] = text;
    BenchMachine parts(files);
    Editor editor(parts.machine);
    editor.store.set_memory_available(73264);
    for (auto _ : state) {
        if (!open_file(editor, "sample.txt")) state.SkipWithError("the sample did not load");
        // Drawing is inside the timed loop, so the reported byte rate covers load and first screen
        // together.
        draw_frame(editor);
        render_header(editor);
        fetch_current_line(editor);
        show_data_area(editor);
        show_position(editor);
        benchmark::DoNotOptimize(parts.video.memory().data());
    }
    report(state, editor, text);
}

void BM_OpenSampleAndDrawFirstScreen(benchmark::State& state) { open_and_draw_first_screen(state, sample()); }
BENCHMARK(BM_OpenSampleAndDrawFirstScreen)->Unit(benchmark::kMillisecond);

// The text of many tabs and blank runs.
void BM_OpenTabHeavyTextAndDrawFirstScreen(benchmark::State& state) { open_and_draw_first_screen(state, tab_heavy()); }
BENCHMARK(BM_OpenTabHeavyTextAndDrawFirstScreen)->Unit(benchmark::kMillisecond);

// The sample with an accented letter or a box-drawing character in every fourth line, in UTF-8
// (about as many bytes as the sample): it opens as code page 437 characters.
const std::string& utf8_sample() {
    static const std::string text = [] {
        std::string out;
        int line = 0;
        for (std::size_t at = 0; at < sample().size(); ++at) {
            const char c = sample()[at];
            if (c == '\r' && ++line % 4 == 0) out += line % 8 == 0 ? "\xc3\xa9" : "\xe2\x94\x80";
            out += c;
        }
        return out;
    }();
    return text;
}

void BM_OpenUtf8SampleAndDrawFirstScreen(benchmark::State& state) {
    const auto& text = utf8_sample();
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Checked once, before any timing. An error set here makes the timed loop below run no rounds.
    if (classify_text(bytes).encoding != TextEncoding::utf8) state.SkipWithError("the text is not UTF-8 of code page 437");
    open_and_draw_first_screen(state, text);
}
BENCHMARK(BM_OpenUtf8SampleAndDrawFirstScreen)->Unit(benchmark::kMillisecond);

// The line builder alone, on the text held in memory.
void build_lines_from_buffer(benchmark::State& state, const std::string& text) {
    // Stays empty: BenchMachine needs a file system, but the text goes straight to build_lines.
    MemoryFiles files;
    BenchMachine parts(files);
    Editor editor(parts.machine);
    editor.store.set_memory_available(73264);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    for (auto _ : state) {
        editor.store.release_store();
        editor.flags.clear_all();
        build_lines(editor, bytes, 0, LoadForm::opening);
    }
    report(state, editor, text);
}

void BM_BuildLinesFromBuffer(benchmark::State& state) { build_lines_from_buffer(state, sample()); }
BENCHMARK(BM_BuildLinesFromBuffer)->Unit(benchmark::kMillisecond);

void BM_BuildLinesOfTheTabHeavyText(benchmark::State& state) { build_lines_from_buffer(state, tab_heavy()); }
BENCHMARK(BM_BuildLinesOfTheTabHeavyText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvek::bench

BENCHMARK_MAIN();
