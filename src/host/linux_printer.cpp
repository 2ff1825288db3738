/*
 * Sends what is printed on three ports to a file or to the standard input of a command, with one
 * job for each port. The first byte fixes the job's target; bytes then gather in `pending` and are
 * handed over in blocks, the target being opened at the first hand-over. `end_job` sends the rest,
 * closes the target and waits for the command, so a job counts as done only after it. A failure
 * found there is kept in `failed` for the next `print` or `status` call, unless `print` has
 * already returned it, which `reported` records.
 */
#include "host/linux_printer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace talvek::host {
namespace {

namespace status = platform::printer_status;
constexpr std::uint8_t ready = status::selected | status::not_busy;
constexpr std::uint8_t absent = status::time_out;
constexpr std::uint8_t failing = status::io_error | status::selected;
// Long jobs are handed over as they grow, so that a failing target stops them early.
constexpr std::size_t hand_over_size = 4096;

bool valid_port(int port) { return port >= 0 && port < 3; }

// Quotes have no meaning here: " lp -d  x" gives "lp", "-d" and "x", and an argument cannot
// contain a blank.
std::vector<std::string> split_on_blanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        const auto end = text.find_first_of(" \t", start);
        words.emplace_back(text.substr(start, end - start));
        at = end == std::string_view::npos ? text.size() : end;
    }
    return words;
}

bool is_executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

LinuxPrinter::Environment LinuxPrinter::process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

LinuxPrinter::LinuxPrinter(Environment environment) : environment_(std::move(environment)) {}

LinuxPrinter::~LinuxPrinter() {
    for (int port = 0; port < 3; ++port) end_job(port);
}

// A name with a slash is taken as a path and not searched for. The result is "" when nothing
// executable is found.
std::string LinuxPrinter::find_command(const std::string& name) const {
    if (name.find('/') != std::string::npos) return is_executable(name) ? name : std::string{};
    const auto path = environment_("PATH").value_or("");
    std::size_t at = 0;
    // `at` may equal the size so that an empty last entry is tried too: "/bin:" looks in "/bin"
    // and then in ".", as an empty PATH does.
    while (at <= path.size()) {
        const auto end = std::min(path.find(':', at), path.size());
        const auto dir = path.substr(at, end - at);
        const auto candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (is_executable(candidate)) return candidate;
        at = end + 1;
    }
    return {};
}

// An unset variable means `lp` if it is installed, "|lp -s" a command with its arguments, and
// other text a file name. A variable set to "" leaves both empty, so the port has no target even
// where `lp` exists.
LinuxPrinter::Target LinuxPrinter::target_of(int port) const {
    Target target;
    if (!valid_port(port)) return target;
    const auto value = environment_("TALVEK_LPT" + std::to_string(port + 1));
    if (!value) {
        if (!find_command("lp").empty()) target.command = {"lp"};
    } else if (!value->empty() && value->front() == '|') {
        target.command = split_on_blanks(std::string_view(*value).substr(1));
    } else {
        target.file = *value;
    }
    return target;
}

std::uint8_t LinuxPrinter::initialise(int port) {
    if (!valid_port(port)) return absent;
    const auto target = target_of(port);
    if (!target.attached()) {
        // "|" alone names no command: a target set, but unusable.
        const auto value = environment_("TALVEK_LPT" + std::to_string(port + 1));
        return value && !value->empty() ? failing : absent;
    }
    auto& job = jobs_[static_cast<std::size_t>(port)];
    // Initialising the port drops a failure left by the previous job.
    job.failed = false;
    if (!target.command.empty()) return find_command(target.command.front()).empty() ? failing : ready;
    // Opening for append tests the file without changing its contents, though a missing file is
    // created. A command is only looked up, not started.
    UniqueFd probe(::open(target.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
    return probe.valid() ? ready : failing;
}

std::uint8_t LinuxPrinter::print(int port, std::uint8_t byte) {
    if (!valid_port(port)) return absent;
    auto& job = jobs_[static_cast<std::size_t>(port)];
    // The failure belongs to the previous job; the byte passed with this call is not taken.
    if (job.failed) {
        job.failed = false;
        return failing;
    }
    // The target stays fixed until `end_job`, so a job cannot be split between two targets if the
    // environment changes.
    if (!job.target) job.target = target_of(port);
    if (!job.target->attached()) return absent;
    job.pending.push_back(static_cast<char>(byte));
    if (job.pending.size() >= hand_over_size && !hand_over(job)) {
        // The caller learns of the failure now, so `end_job` must not raise it again.
        job.reported = true;
        return failing;
    }
    return ready;
}

std::uint8_t LinuxPrinter::status(int port) {
    if (!valid_port(port)) return absent;
    auto& job = jobs_[static_cast<std::size_t>(port)];
    // A job that failed at its hand-over is reported once, by whichever call comes first.
    if (job.failed) {
        job.failed = false;
        return failing;
    }
    if (job.reported) return failing;
    // Between jobs the target is looked up afresh and not stored, so asking for the status starts
    // no job.
    return (job.target ? *job.target : target_of(port)).attached() ? ready : absent;
}

void LinuxPrinter::end_job(int port) {
    if (!valid_port(port)) return;
    auto& job = jobs_[static_cast<std::size_t>(port)];
    if (!job.target) return;
    // Both steps run even if the first fails, since `finish` must still close the target and
    // collect the child process.
    const bool handed = hand_over(job);
    const bool finished = finish(job);
    job.failed = (!handed || !finished) && !job.reported;
    job.pending.clear();
    job.target.reset();
    job.reported = false;
}

bool LinuxPrinter::open_target(Job& job) {
    const auto& target = *job.target;
    if (!target.file.empty()) {
        job.out = UniqueFd(::open(target.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
        return job.out.valid();
    }
    if (target.command.empty()) return false;
    // A socket rather than a pipe: sending to a command that ended fails with an error
    // (MSG_NOSIGNAL) instead of a signal that would end the editor.
    int ends[2];
    // Close-on-exec keeps our end out of the command, which could otherwise never see the end of
    // its input; the copy made on its standard input stays open.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    UniqueFd ours(ends[0]);
    UniqueFd theirs(ends[1]);
    ::shutdown(ours.get(), SHUT_RD);
    std::vector<char*> argv;
    for (const auto& word : target.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    // What the command says (such as lp's request id) must not reach the editor's screen.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const auto program = find_command(target.command.front());
    // posix_spawn returns the error number itself, so ENOENT can stand in for a program not found.
    // On failure both ends close on return and the job stays unopened.
    const int spawned = program.empty() ? ENOENT : ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    job.child = child;
    job.out = std::move(ours);
    return true;
}

// `pending` is empty afterwards whatever the outcome: bytes that could not be sent are dropped,
// not tried again. With nothing pending the target is not opened, so no command starts for it.
bool LinuxPrinter::hand_over(Job& job) {
    if (job.pending.empty()) return true;
    if (!job.out.valid() && !open_target(job)) {
        job.pending.clear();
        return false;
    }
    std::string_view rest = job.pending;
    // MSG_NOSIGNAL needs `send`, which works only on the socket; a file takes `write`.
    const bool to_command = job.child > 0;
    while (!rest.empty()) {
        const ssize_t put = to_command ? ::send(job.out.get(), rest.data(), rest.size(), MSG_NOSIGNAL)
                                       : ::write(job.out.get(), rest.data(), rest.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            job.pending.clear();
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(put));
    }
    job.pending.clear();
    return true;
}

bool LinuxPrinter::finish(Job& job) {
    // Closing comes before waiting: the command reads until its input ends, and waiting first
    // could block both sides forever.
    bool ok = job.out.reset() == 0;
    if (job.child > 0) {
        int exit_status = 0;
        while (::waitpid(job.child, &exit_status, 0) < 0) {
            if (errno != EINTR) {
                // -1 does not read as a normal exit below, so a failed wait counts as a failed
                // job.
                exit_status = -1;
                break;
            }
        }
        // A command ended by a signal or with a code other than 0 fails the job, even if it took
        // all the bytes.
        ok = ok && WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 0;
        job.child = -1;
    }
    return ok;
}

}  // namespace talvek::host
