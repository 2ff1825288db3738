// CPU per key in the data area of the 60,000-line sample text: Down, PgDn and typed characters,
// each key read by the real key dispatcher and carried out with its redisplay into video memory.
#include <benchmark/benchmark.h>

#include <array>

#include "bench_machine.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "editing/data_area.hpp"
#include "editor/editor.hpp"
#include "files/load.hpp"
#include "sample_text.hpp"

namespace talvek::bench {
namespace {

// Repeats a short pattern of keys; after `budget` keys it unwinds the data-area loop.
struct BudgetSpent {};
class PatternKeyboard final : public platform::Keyboard {
public:
    std::vector<platform::KeyWord> pattern;
    std::size_t next = 0;
    long budget = 0;
    std::optional<platform::KeyWord> key_status(platform::KeyService) override { return pattern[next]; }
    platform::KeyWord read_key(platform::KeyService) override {
        if (budget-- <= 0) throw BudgetSpent{};
        const platform::KeyWord key = pattern[next];
        next = (next + 1) % pattern.size();
        return key;
    }
    bool store_keystroke(platform::KeyWord) override { return false; }
    void set_typematic(std::uint8_t, std::uint8_t) override {}
    void restore_typematic() override {}
};

constexpr platform::KeyWord down = 0x50E0, pgdn = 0x51E0, ctrl_pgup = 0x84E0, left = 0x4BE0;
constexpr long keys_per_round = 1000;

void run_keys(benchmark::State& state, std::vector<platform::KeyWord> pattern, platform::KeyWord reset) {
    MemoryFiles files;
    files.files["C:\\SAMPLE.TXT"] = make_sample_text();
    BenchMachine parts(files);
    PatternKeyboard keys;
    platform::Machine machine{parts.video, keys,         parts.memory,  parts.files, parts.settings,
                              parts.clock, parts.printer, parts.speaker, parts.dos};
    Editor editor(machine);
    editor.store.set_memory_available(73264);
    editor.file.max_line_length = 1024;
    set_name_to_load(editor, "sample.txt");
    if (!load_file(editor)) {
        state.SkipWithError("the sample did not load");
        return;
    }
    editor.file.file_open = true;
    set_text_layout(editor);
    fetch_current_line(editor);
    show_data_area(editor);

    keys.pattern = std::move(pattern);
    for (auto _ : state) {
        // Back to the top first (one key), then the measured keys.
        keys.pattern.insert(keys.pattern.begin(), reset);
        keys.next = 0;
        keys.budget = 1;
        try {
            edit_data_area(editor);
        } catch (const BudgetSpent&) {
        }
        keys.pattern.erase(keys.pattern.begin());
        keys.next = 0;
        keys.budget = keys_per_round;
        try {
            edit_data_area(editor);
        } catch (const BudgetSpent&) {
        }
    }
    state.SetItemsProcessed(state.iterations() * keys_per_round);
    state.counters["per_key_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * keys_per_round),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_DataAreaDown(benchmark::State& state) { run_keys(state, {down}, ctrl_pgup); }
void BM_DataAreaPgDn(benchmark::State& state) { run_keys(state, {pgdn}, ctrl_pgup); }
// Overtyping with a changing character, then back: every typed key changes the line.
void BM_DataAreaTypedCharacter(benchmark::State& state) {
    run_keys(state, {0x1E61 /* a */, left, 0x3062 /* b */, left}, ctrl_pgup);
}

BENCHMARK(BM_DataAreaDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataAreaPgDn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataAreaTypedCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talvek::bench

BENCHMARK_MAIN();
