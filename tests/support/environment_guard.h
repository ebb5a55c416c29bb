#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tolvane::test {

// Sets (or, with no value, unsets) one environment variable for the guard's life and puts back
// what it was when the guard goes out of scope.
class EnvironmentGuard {
  public:
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* saved = std::getenv(name)) {
            saved_ = saved;
        }
        set(value);
    }
    ~EnvironmentGuard() { set(saved_); }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    void set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace tolvane::test
