/*
 * Keeps the settings as one private file, read in one go and replaced as a whole. A write goes to
 * a temporary file in the same directory, which is then renamed over the old one, so a reader
 * meets either the old contents or the new. The usual place is worked out from the environment,
 * with the password file as fallback for the home directory. Calls share nothing but the path and
 * open their own descriptors, so they need no particular order.
 */
#include "host/host_settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

#include "host/unique_fd.hpp"

namespace talvek::host {
namespace {

namespace fs = std::filesystem;
using platform::DosError;

// Takes the value of errno, which must be picked up before another call can change it; whatever is
// not listed becomes access_denied.
DosError error_of(int error) {
    switch (error) {
    case ENOENT: return DosError::file_not_found;
    case ENOTDIR: return DosError::path_not_found;
    case ENOSPC: case EDQUOT: return DosError::disk_full;
    default: return DosError::access_denied;
    }
}

// Makes the directory and any missing parents, private to the user.
bool make_private_directories(const fs::path& dir) {
    // Ends the recursion for a relative path: "a/b" asks for "a", which asks for "", the current
    // directory.
    if (dir.empty()) return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!make_private_directories(dir.parent_path())) return false;
    // EEXIST counts as success because another process may have made the directory since the stat.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// A file that cannot be opened gives "", and a read error gives what was read before it; the
// caller is not told which happened.
std::string read_small_file(const char* path) {
    UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    std::string text;
    if (!fd.valid()) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

fs::path home_directory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    return home_in_passwd(read_small_file("/etc/passwd"), ::geteuid());
}

// One call may take only part of the bytes: if 4 of 10 are taken, the loop goes on with the other
// 6.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace

// The uid is compared as text. With uid 1000, "ann:x:1000:1000::/home/ann:/bin/sh" gives
// "/home/ann"; a matching line with an empty home is passed over.
std::string home_in_passwd(std::string_view passwd, unsigned uid) {
    const std::string wanted = std::to_string(uid);
    while (!passwd.empty()) {
        const auto end = passwd.find('\n');
        std::string_view line = passwd.substr(0, end);
        // A last line without a newline leaves nothing behind it, which ends the loop.
        passwd = end == std::string_view::npos ? std::string_view{} : passwd.substr(end + 1);
        // name:password:uid:gid:gecos:home:shell
        std::array<std::string_view, 7> fields{};
        std::size_t count = 0;
        while (count < fields.size()) {
            const auto colon = line.find(':');
            fields[count++] = line.substr(0, colon);
            if (colon == std::string_view::npos) break;
            line.remove_prefix(colon + 1);
        }
        if (count >= 6 && fields[2] == wanted && !fields[5].empty()) return std::string(fields[5]);
    }
    return {};
}

HostSettingsStorage::HostSettingsStorage(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path HostSettingsStorage::default_location() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path base = config != nullptr && config[0] == '/' ? fs::path(config) : home_directory() / ".config";
    return base / "talvek" / "talvek.dat";
}

// A file longer than `limit` is cut there without an error, so a result of exactly `limit` bytes
// may be incomplete.
platform::Result<std::vector<std::uint8_t>> HostSettingsStorage::read(std::size_t limit) {
    UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return error_of(errno);
    std::vector<std::uint8_t> bytes(limit);
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, limit - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return DosError::read_fault;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

platform::DosError HostSettingsStorage::remove() {
    if (::unlink(file_.c_str()) != 0) return error_of(errno);
    return DosError::none;
}

platform::DosError HostSettingsStorage::write(std::span<const std::uint8_t> image) {
    const fs::path dir = file_.parent_path();
    if (!make_private_directories(dir)) return DosError::path_not_found;
    std::random_device random;
    fs::path temporary;
    UniqueFd fd;
    // O_EXCL refuses a name already in use, so only EEXIST leads to another random name; other
    // errors end the attempt at once.
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temporary = dir / ("." + file_.filename().string() + "." + std::to_string(random()));
        fd = UniqueFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.valid() && errno != EEXIST) return error_of(errno);
    }
    if (!fd.valid()) return DosError::access_denied;
    // The old file stays whole until the new one is complete on disk.
    const bool written = write_all(fd.get(), image) && ::fsync(fd.get()) == 0;
    // The reset stands first so that the descriptor is closed even after a failed write; the
    // rename is reached only when everything before it succeeded.
    if (fd.reset() != 0 || !written || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error == ENOSPC || error == EDQUOT ? DosError::disk_full : DosError::write_fault;
    }
    // Syncing the directory makes the rename itself last through a crash. The new file is already
    // in place, so a failure here does not change the result.
    if (UniqueFd dir_fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir_fd.valid()) {
        ::fsync(dir_fd.get());
    }
    return DosError::none;
}

}  // namespace talvek::host
