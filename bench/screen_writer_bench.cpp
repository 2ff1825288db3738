// The screen writer's cost per frame, without a terminal: an unchanged screen (goal: near
// zero), one typed character (goal: a few microseconds), a Down that scrolls the data area and a
// PgDn that redraws it. The terminal is xterm-256color, its strings written out; each benchmark
// also reports the bytes per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "terminal/screen_writer.hpp"
#include "terminal/xterm_codes.hpp"

namespace talvek::terminal {
namespace {

// An editing screen: line numbers in the highlight colour on the current line, text beside
// them, the message row with the line number.
class EditingScreen {
public:
    EditingScreen() { show_from(1); }

    // The data area from line `top` on, the cursor on the last data row.
    void show_from(int top) {
        for (int row = 0; row < platform::screen_rows; ++row) {
            for (int column = 0; column < platform::screen_columns; ++column)
                video.put(row, column, ' ', row == 0 || row == 24 ? 0x4F : 0x1B);
        }
        for (int row = 2; row <= 23; ++row) {
            const int line = top + row - 2;
            const auto number = std::to_string(line);
            const std::uint8_t number_colour = row == 23 ? 0x4F : 0x1B;
            for (std::size_t i = 0; i < number.size(); ++i)
                video.put(row, static_cast<int>(i), static_cast<std::uint8_t>(number[i]), number_colour);
            const int indent = 7 + 8 * (line % 4);
            for (int i = 0; i < (line * 7) % 30; ++i)
                video.put(row, indent + i, static_cast<std::uint8_t>("int count = next;"[i % 17]), 0x1B);
        }
        const auto current = std::to_string(top + 21);
        for (std::size_t i = 0; i < current.size(); ++i)
            video.put(24, 68 + static_cast<int>(i), static_cast<std::uint8_t>(current[i]), 0x4F);
        video.set_cursor({23, 7});
    }
    Frame frame() const { return Frame{video.memory(), video.cursor(), true, 0}; }

    platform::Video video{3, 8};
};

ScreenWriter xterm_writer() {
    return ScreenWriter(test::xterm_256color_scrolling(), ColourDepth::colours256, Charset::utf8, 25, 80);
}

void BM_UnchangedScreen(benchmark::State& state) {
    EditingScreen screen;
    ScreenWriter writer = xterm_writer();
    writer.update(screen.frame());
    std::size_t bytes = 0;
    for (auto _ : state) bytes += writer.update(screen.frame()).size();
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedScreen);

// A letter typed in overtype mode and the column indicator, in turn with its taking back.
void BM_OneTypedCharacter(benchmark::State& state) {
    EditingScreen screen;
    ScreenWriter writer = xterm_writer();
    writer.update(screen.frame());
    std::size_t bytes = 0;
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        screen.video.put(23, 7, typed ? 'x' : ' ', 0x1B);
        screen.video.put(24, 75, typed ? '9' : '8', 0x4F);
        screen.video.set_cursor({23, typed ? 8 : 7});
        bytes += writer.update(screen.frame()).size();
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneTypedCharacter);

// The data area moved by `lines` each frame; the frames are made beforehand.
void scrolling(benchmark::State& state, int lines) {
    EditingScreen screen;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 256; ++i) {
        screen.show_from(1 + i * lines);
        frames.emplace_back(screen.video.memory().begin(), screen.video.memory().end());
    }
    ScreenWriter writer = xterm_writer();
    std::size_t bytes = 0;
    std::size_t next = 0;
    const auto frame_of = [&](std::size_t i) {
        return Frame{std::span<const std::uint8_t, platform::video_bytes>(frames[i].data(), platform::video_bytes),
                     {23, 7}, true, 0};
    };
    writer.update(frame_of(0));
    for (auto _ : state) {
        if (++next == frames.size()) {
            state.PauseTiming();
            next = 0;
            writer.forget();
            writer.update(frame_of(0));
            next = 1;
            state.ResumeTiming();
        }
        bytes += writer.update(frame_of(next)).size();
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_ScrollingDown(benchmark::State& state) { scrolling(state, 1); }
BENCHMARK(BM_ScrollingDown);

void BM_PageDown(benchmark::State& state) { scrolling(state, 22); }
BENCHMARK(BM_PageDown);

}  // namespace
}  // namespace talvek::terminal

BENCHMARK_MAIN();
