// Finding in the 60,000-line sample text (about 850 KB): a search that runs through the whole
// text forward (the quick scan over stored text) and backward (every line expanded), and change
// all with equal strings, which finds and counts every occurrence without storing a line. On the
// tab-heavy text (about 910 KB): the forward search of an absent string (goal: at most 1 ms) and
// changing every "count" into "total", as bench/compare measures them beside vim.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string_view>

#include "bench_machine.hpp"
#include "commands/parser.hpp"
#include "editor/editor.hpp"
#include "files/load.hpp"
#include "platform/scan_codes.hpp"
#include "sample_text.hpp"

namespace talvek::bench {
namespace {

struct LoadedSample {
    std::filesystem::path dir = make_bench_dir();
    host::HostFileSystem files{dir};
    BenchMachine parts{files};
    Editor editor{parts.machine};
    bool loaded = false;
    int code = command_code::none;  // of the last accepted command

    explicit LoadedSample(bool tab_heavy = false) {
        std::ofstream(dir / "sample.txt", std::ios::binary) << (tab_heavy ? make_tab_heavy_text() : make_sample_text());
        editor.store.set_memory_available(73264);
        editor.file.max_line_length = longest_text_line;
        set_name_to_load(editor, "sample.txt");
        loaded = load_file(editor) && editor.store.total_lines() > 0;
        editor.file.file_open = true;
    }
    ~LoadedSample() { std::filesystem::remove_all(dir); }

    // Submits a command as Enter would.
    bool submit(std::string_view text) {
        editor.command.text = CommandField::blank_text();
        std::copy(text.begin(), text.end(), editor.command.text.begin());
        editor.command.end = static_cast<int>(text.size());
        editor.flags.clear(Flag::FIND_HIGHLIGHT);
        const ParsedCommand parsed = execute_command_field(editor, {SubmitKind::enter, platform::scan::enter});
        code = parsed.code;
        return parsed.accepted;
    }
    // Runs the last accepted command as the main loop does.
    void run() { dispatch_command(editor, {code, {SubmitKind::enter, platform::scan::enter}}); }
    void from_line(std::uint16_t line) {
        editor.window.current_line = line;
        editor.window.cursor_column = 1;
        editor.window.horizontal_offset = 0;
    }
};

void BM_FindForwardThroughTheSample(benchmark::State& state) {
    LoadedSample sample;
    if (!sample.loaded) state.SkipWithError("the sample did not load");
    for (auto _ : state) {
        sample.from_line(1);
        if (!sample.submit("f 'no such text'")) state.SkipWithError("the find was refused");
        sample.run();
    }
}
BENCHMARK(BM_FindForwardThroughTheSample)->Unit(benchmark::kMillisecond);

void BM_FindBackwardThroughTheSample(benchmark::State& state) {
    LoadedSample sample;
    if (!sample.loaded) state.SkipWithError("the sample did not load");
    const auto last = sample.editor.store.total_lines();
    for (auto _ : state) {
        sample.from_line(last);
        if (!sample.submit("fl 'no such text'")) state.SkipWithError("the find was refused");
        sample.editor.file.stop_line = 0;  // search from the cursor, not from the far end
        sample.editor.search.backward = Wrap::normal;
        sample.run();
    }
}
BENCHMARK(BM_FindBackwardThroughTheSample)->Unit(benchmark::kMillisecond);

void BM_ChangeAllCountingEveryE(benchmark::State& state) {
    LoadedSample sample;
    if (!sample.loaded) state.SkipWithError("the sample did not load");
    for (auto _ : state) sample.submit("f e e all");
}
BENCHMARK(BM_ChangeAllCountingEveryE)->Unit(benchmark::kMillisecond);

void BM_FindAnAbsentStringInTheTabHeavyText(benchmark::State& state) {
    LoadedSample sample(true);
    if (!sample.loaded) state.SkipWithError("the text did not load");
    for (auto _ : state) {
        sample.from_line(1);
        if (!sample.submit("f 'no such text'")) state.SkipWithError("the find was refused");
        sample.run();
    }
}
BENCHMARK(BM_FindAnAbsentStringInTheTabHeavyText)->Unit(benchmark::kMillisecond);

// Each round changes the text back, so that every round changes the same 4,500 words.
void BM_ChangeAllCountIntoTotalInTheTabHeavyText(benchmark::State& state) {
    LoadedSample sample(true);
    if (!sample.loaded) state.SkipWithError("the text did not load");
    for (auto _ : state) {
        sample.submit("f count total all");
        state.PauseTiming();
        sample.submit("f total count all");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChangeAllCountIntoTotalInTheTabHeavyText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvek::bench

BENCHMARK_MAIN();
