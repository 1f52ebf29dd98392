#pragma once
#include <optional>
#include <string>
#include <utility>

namespace knot {

// A value or the message of why there is none. Failures of file and decode
// operations are reported this way instead of thrown, so callers can log them
// and go on with defaults.
template <class T>
class Result {
  public:
    static Result Ok(T value) {
        Result r;
        r.value_ = std::move(value);
        return r;
    }
    static Result Fail(std::string error) {
        Result r;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }

    // Empty when ok().
    const std::string& error() const { return error_; }

  private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

template <>
class Result<void> {
  public:
    static Result Ok() { return Result(true, {}); }
    static Result Fail(std::string error) { return Result(false, std::move(error)); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

  private:
    Result(bool ok, std::string error) : ok_(ok), error_(std::move(error)) {}
    bool ok_;
    std::string error_;
};

}  // namespace knot
