#pragma once

#include <string>
#include <string_view>

// A lock shared by name between processes of one user, the way the programs
// keep to one running instance: the first holder gets Created, later ones see
// AlreadyExists until the holder destroys its object or ends, whichever way it
// ends. The lock is an flock on "<runtime folder>/<name>.lock"; bytes of the
// name that are unsafe in a file name are written as %XX, so distinct names
// never share a file. The lock is not passed to started programs; a fork that
// does not exec shares it with its parent.
namespace platform {

class NamedMutex {
public:
    enum class State { Created, AlreadyExists, Error };

    explicit NamedMutex(std::wstring_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    State state() const { return m_state; }
    // The errno value behind State::Error, else 0.
    int error() const { return m_error; }
    // The UTF-8 path of the lock file; empty when the runtime folder was unusable.
    const std::string& lockFile() const { return m_lockFile; }

private:
    int m_fd = -1;
    State m_state = State::Error;
    int m_error = 0;
    std::string m_lockFile;
};

}  // namespace platform
