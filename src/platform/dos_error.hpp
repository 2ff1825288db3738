#pragma once
// Results of machine services, carrying the DOS error codes the editor branches on.
#include <cstdint>
#include <utility>

namespace talvek::platform {

enum class DosError : std::uint16_t {
    none = 0,
    invalid_function = 1,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    invalid_handle = 6,
    insufficient_memory = 8,
    invalid_drive = 15,
    no_more_files = 18,
    write_fault = 29,
    read_fault = 30,
    general_failure = 31,
    disk_full = 39,
    invalid_name = 123,  // a name that no directory can hold
};

// A value or the DOS error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
    Result(DosError error) : error_(error) {}      // NOLINT: implicit by design

    [[nodiscard]] bool ok() const { return error_ == DosError::none; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] DosError error() const { return error_; }
    [[nodiscard]] const T& value() const { return value_; }
    [[nodiscard]] T& value() { return value_; }
    const T& operator*() const { return value_; }
    T& operator*() { return value_; }
    const T* operator->() const { return &value_; }
    T* operator->() { return &value_; }

private:
    T value_{};
    DosError error_ = DosError::none;
};

}  // namespace talvek::platform
