// Saving the 60,000-line sample text (about 850 KB): to the host's files with the flush to disk,
// and the forming of the bytes alone. For comparison, vim's ":w" of the same file in the same run
// (when vim is installed), measured around the write alone: vim loads the file and then writes it
// a number of times in one session, and the load is timed separately and taken off.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "bench_machine.hpp"
#include "editor/editor.hpp"
#include "files/load.hpp"
#include "files/save.hpp"
#include "sample_text.hpp"

namespace talvek::bench {
namespace {

const std::string& sample() {
    static const std::string text = make_sample_text();
    return text;
}

void name_in_header(Editor& editor, std::string_view dos_path) {
    std::copy(dos_path.begin(), dos_path.end(), editor.file.header_name.begin());
    editor.file.header_name_length = static_cast<int>(dos_path.size());
}

bool load_sample(Editor& editor) {
    editor.store.set_memory_available(73264);
    editor.flags.clear_all();
    editor.file.max_line_length = 1024;
    set_name_to_load(editor, "sample.txt");
    if (!load_file(editor)) return false;
    name_in_header(editor, "C:\\SAMPLE.TXT");
    return editor.store.total_lines() > 0;
}

// Takes what is written and forgets it: the save's own work without the disk.
class DiscardingFiles final : public platform::FileSystem {
public:
    explicit DiscardingFiles(platform::FileSystem& reader) : reader_(reader) {}
    std::size_t bytes = 0;
    std::uint8_t current_drive() override { return 2; }
    platform::Result<std::string> current_directory(std::uint8_t d) override { return reader_.current_directory(d); }
    platform::Result<platform::FoundFile> find_first(std::string_view p, std::uint8_t a) override {
        return reader_.find_first(p, a);
    }
    platform::Result<platform::FoundFile> find_next() override { return reader_.find_next(); }
    platform::Result<platform::FileHandle> open(std::string_view p, platform::OpenMode m) override { return reader_.open(p, m); }
    platform::Result<platform::FileHandle> create(std::string_view, std::uint8_t) override { return platform::FileHandle{9}; }
    platform::Result<std::uint16_t> read(platform::FileHandle h, std::span<std::uint8_t> b) override { return reader_.read(h, b); }
    platform::Result<std::uint16_t> write(platform::FileHandle, std::span<const std::uint8_t> b) override {
        bytes += b.size();
        return static_cast<std::uint16_t>(b.size());
    }
    platform::Result<std::uint32_t> seek(platform::FileHandle h, std::int32_t o, platform::SeekFrom f) override {
        return reader_.seek(h, o, f);
    }
    platform::DosError close(platform::FileHandle h) override { return reader_.close(h); }
    platform::DosError remove(std::string_view) override { return platform::DosError::none; }
    platform::DosError rename(std::string_view, std::string_view) override { return platform::DosError::none; }
    platform::Result<platform::FileHandle> create_replacement(std::string_view) override { return platform::FileHandle{9}; }
    platform::DosError commit_replacement(platform::FileHandle, std::string_view) override { return platform::DosError::none; }
    void abandon_replacement(platform::FileHandle) override {}

private:
    platform::FileSystem& reader_;
};

void BM_SaveSampleToDisk(benchmark::State& state) {
    const auto dir = make_bench_dir();
    std::ofstream(dir / "sample.txt", std::ios::binary) << sample();
    host::HostFileSystem files(dir);
    BenchMachine parts(files);
    Editor editor(parts.machine);
    if (!load_sample(editor)) state.SkipWithError("the sample did not load");
    editor.file.backup_made = true;  // every save after the first: no backup
    for (auto _ : state) {
        if (!save_file(editor)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample().size()));
    std::filesystem::remove_all(dir);
}
// (The CPU figure is the whole process's: the replaced text is let go on a thread of its own.)
BENCHMARK(BM_SaveSampleToDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_SaveSampleFormingTheBytes(benchmark::State& state) {
    const auto dir = make_bench_dir();
    std::ofstream(dir / "sample.txt", std::ios::binary) << sample();
    host::HostFileSystem host(dir);
    DiscardingFiles files(host);
    BenchMachine parts(files);
    Editor editor(parts.machine);
    if (!load_sample(editor)) state.SkipWithError("the sample did not load");
    editor.settings.blanks_to_tabs = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        files.bytes = 0;
        save_file(editor);
    }
    state.counters["file_bytes"] = static_cast<double>(files.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveSampleFormingTheBytes)->Arg(0)->Arg(1)->ArgName("tabs")->Unit(benchmark::kMillisecond);

// Runs vim without a terminal on the file with the given ex commands; the wall time in seconds.
double run_vim(const std::filesystem::path& file, const std::string& commands) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string script = commands + "|q!";
        ::execlp("vim", "vim", "-u", "NONE", "-i", "NONE", "-n", "-N", "-es", "--cmd", "set nofixeol",
                 "-c", script.c_str(), file.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// vim's ":w" of the sample with fsync on (its default), as the time of a session that writes
// the file ten times less the time of one that only opens it, divided by ten.
void BM_VimWriteOfTheSample(benchmark::State& state) {
    const auto dir = make_bench_dir();
    const auto file = dir / "sample.txt";
    std::ofstream(file, std::ios::binary) << sample();
    std::string ten_writes = "set fsync";
    for (int i = 0; i < 10; ++i) ten_writes += "|w!";
    for (auto _ : state) {
        const double opened = run_vim(file, "set fsync");
        const double written = run_vim(file, ten_writes);
        if (opened < 0 || written < 0) {
            state.SkipWithError("vim is not installed");
            break;
        }
        state.SetIterationTime(std::max(0.0, (written - opened) / 10));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VimWriteOfTheSample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace talvek::bench

BENCHMARK_MAIN();
