// The line store on a source-like text of 60,000 lines: storing, fetching, reading units and
// changing lines, with the memory it takes against the bytes of the stored form.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "text/line_store.hpp"

namespace {

using talvek::LineStore;
using talvek::StoreFailure;

constexpr int text_lines = 60000;
constexpr talvek::platform::Paragraphs whole_store = 8 * 1538 + 15 * 4064;

// Lines as the line builder hands them over (tabs already expanded): a fifth of them empty,
// indentation by tabs, 0 to 120 columns, now and then a long run of blanks.
std::vector<std::string> source_like_lines() {
    std::mt19937 random(42);
    const std::string words[] = {"int", "return", "value", "if", "(", ")", "{", "}", "for", "std::size_t",
                                 "const", "auto", "=", "+", ";", "//", "the", "count", "line", "buffer"};
    std::vector<std::string> lines;
    lines.reserve(text_lines);
    for (int i = 0; i < text_lines; ++i) {
        if (random() % 5 == 0) {
            lines.emplace_back();
            continue;
        }
        // Mostly short lines, a few up to 120 columns.
        const std::size_t width = (random() % 121) * (random() % 121) / 185;
        std::string line(std::min<std::size_t>(width, 8 * (random() % 4)), ' ');
        while (line.size() < width) {
            if (random() % 60 == 0) line += std::string(20 + random() % 60, ' ');
            line += words[random() % std::size(words)];
            line += ' ';
        }
        line.resize(width);
        lines.push_back(std::move(line));
    }
    return lines;
}

const std::vector<std::string>& lines() {
    static const std::vector<std::string> made = source_like_lines();
    return made;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Store {
    Store() : memory(0x800, whole_store), store(memory) {
        memory.resize_program(0x800);
        store.set_memory_available(whole_store);
    }
    void fill() {
        for (const auto& line : lines()) {
            if (store.store_new_line(bytes_of(line), 0) != StoreFailure::none) std::abort();
        }
        store.add_lines(static_cast<std::uint16_t>(lines().size()));
    }
    talvek::platform::Memory memory;
    LineStore store;
};

// The bytes of the stored form: each line's encoding and end, and its 3-byte entry.
std::size_t stored_form_bytes() {
    std::size_t total = 0;
    std::array<std::uint8_t, talvek::longest_encoding> buffer;
    for (const auto& line : lines()) {
        const std::size_t encoded = talvek::encode_text(talvek::without_trailing_blanks(bytes_of(line)), buffer);
        total += 3 + (encoded > 0 ? encoded + 4 : 0);
    }
    return total;
}

// The size of the text as a file: indentation as tabs, CR LF after every line.
std::size_t file_bytes() {
    std::size_t total = 0;
    for (const auto& line : lines()) {
        const std::size_t indent = line.find_first_not_of(' ');
        total += line.size() + 2 - (indent == std::string::npos ? 0 : indent / 8 * 7);
    }
    return total;
}

// Memory in use as the system information screen counts it, in bytes.
std::size_t bytes_used(const LineStore& store) {
    std::size_t paragraphs = static_cast<std::size_t>(store.table_blocks()) * 1538;
    if (store.text_blocks() > 0) paragraphs += static_cast<std::size_t>(store.text_blocks() - 1) * 4064 + (store.fill_offset() + 15) / 16;
    return paragraphs * 16;
}

void StoreLines(benchmark::State& state) {
    lines();
    Store s;
    for (auto _ : state) {
        s.store.release_store();
        s.fill();
    }
    const double used = static_cast<double>(bytes_used(s.store));
    const double form = static_cast<double>(stored_form_bytes());
    state.counters["lines"] = text_lines;
    state.counters["file_bytes"] = static_cast<double>(file_bytes());
    state.counters["bytes_used"] = used;
    state.counters["stored_form_bytes"] = form;
    state.counters["used_per_stored"] = used / form;
    state.counters["text_blocks"] = s.store.text_blocks();
    state.SetItemsProcessed(state.iterations() * text_lines);
}
BENCHMARK(StoreLines)->Unit(benchmark::kMillisecond);

void FetchLines(benchmark::State& state) {
    Store s;
    s.fill();
    std::array<std::uint8_t, 1024> buffer{};
    for (auto _ : state) {
        std::size_t characters = 0;
        for (std::uint16_t line = 1; line <= text_lines; ++line)
            characters += static_cast<std::size_t>(s.store.fetch_line(line, buffer));
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * text_lines);
}
BENCHMARK(FetchLines)->Unit(benchmark::kMillisecond);

// The walk that display, find and save make: units, without expanding.
void ReadUnits(benchmark::State& state) {
    Store s;
    s.fill();
    for (auto _ : state) {
        std::size_t columns = 0;
        talvek::StoredUnit unit;
        for (std::uint16_t line = 1; line <= text_lines; ++line) {
            talvek::StoredTextReader reader = s.store.read_line(line);
            while (reader.next(unit)) columns += static_cast<std::size_t>(unit.columns());
        }
        benchmark::DoNotOptimize(columns);
    }
    state.SetItemsProcessed(state.iterations() * text_lines);
}
BENCHMARK(ReadUnits)->Unit(benchmark::kMillisecond);

// Every line changed once, growing by a word: in place plus a continuation.
void ReplaceLinesGrowing(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Store s;
        s.fill();
        state.ResumeTiming();
        for (std::uint16_t line = 1; line <= 20000; ++line) {
            const std::string& text = lines()[line - 1];
            const std::string grown = text + " added";
            if (s.store.replace_line(line, bytes_of(grown)) != StoreFailure::none) std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(ReplaceLinesGrowing)->Unit(benchmark::kMillisecond);

// Deleting 30,000 lines from the top and restoring them: chunks of 3,000 entries.
void SetAsideAndBringBack(benchmark::State& state) {
    Store s;
    s.fill();
    for (auto _ : state) {
        s.store.set_aside_range(1, 30000);
        s.store.bring_back_tail(1, 30000);
    }
}
BENCHMARK(SetAsideAndBringBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
