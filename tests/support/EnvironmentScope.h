#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Owns one environment variable for a test: sets it, lets the test change or
// remove it, and puts the old value (or its absence) back at the end. Not for
// use while other threads read the environment.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(value);
    }
    ~EnvironmentScope()
    {
        if (m_old)
            Set(*m_old);
        else
            Unset();
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

    void Set(const std::string& value) { setenv(m_name.c_str(), value.c_str(), 1); }
    void Unset() { unsetenv(m_name.c_str()); }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};
