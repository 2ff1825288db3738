#pragma once
// Printer ports LPT1..LPT3 on Linux. The target of port n comes from TALVEK_LPTn: a path (each
// job is appended to the file) or "|" and a command with its arguments, split on blanks and
// started without a shell (the job is piped into it). Unset, a port pipes into `lp` when it is
// on the PATH; otherwise no printer is attached and initialising reports a time-out.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "host/unique_fd.hpp"
#include "platform/printer.hpp"

namespace talvek::host {

class LinuxPrinter final : public platform::Printer {
public:
    // Looks up an environment variable; none when it is unset.
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;
    static Environment process_environment();

    explicit LinuxPrinter(Environment environment = process_environment());
    ~LinuxPrinter() override;
    LinuxPrinter(const LinuxPrinter&) = delete;
    LinuxPrinter& operator=(const LinuxPrinter&) = delete;

    std::uint8_t initialise(int port) override;
    std::uint8_t print(int port, std::uint8_t byte) override;
    std::uint8_t status(int port) override;
    // Hands the rest of the job over and waits for the command to finish. A failure here is
    // reported as an I/O error by the port's next print or status.
    void end_job(int port) override;

    // Where a port's jobs go: a file, a command (argv), or nowhere.
    struct Target {
        std::string file;
        std::vector<std::string> command;
        [[nodiscard]] bool attached() const { return !file.empty() || !command.empty(); }
    };
    Target target_of(int port) const;

private:
    // A job in progress: bytes not yet handed over, and the open file or running command.
    struct Job {
        std::string pending;
        UniqueFd out;
        pid_t child = -1;
        std::optional<Target> target;  // looked up at the job's first byte
        bool failed = false;           // the last job failed after its last byte
        bool reported = false;         // this job's failure was already reported
    };
    bool hand_over(Job& job);
    bool open_target(Job& job);
    bool finish(Job& job);
    // The path of a command, searched on the PATH the environment gives; "" when there is none.
    std::string find_command(const std::string& name) const;

    Environment environment_;
    std::array<Job, 3> jobs_;
};

}  // namespace talvek::host
