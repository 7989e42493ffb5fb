#pragma once
// Sends everything the process writes to standard output (printf, std::cout, Qt's output)
// into a file for a while, and then back to where it went before. The switch is made on
// the descriptor itself, so output of every library in the process follows it.

#include <QString>

namespace qm::platform
{

class StdoutRedirect
{
public:
    StdoutRedirect() = default;
    ~StdoutRedirect() { restore(); }
    StdoutRedirect(const StdoutRedirect &) = delete;
    StdoutRedirect &operator=(const StdoutRedirect &) = delete;

    // Empties or creates the file and sends standard output there. False (output stays
    // where it was) when the file cannot be opened or a redirection is already active.
    bool redirectTo(const QString &filePath);
    // Puts the earlier standard output back; does nothing when nothing is redirected.
    void restore();
    bool isActive() const { return m_savedFd >= 0; }

private:
    int m_savedFd = -1;
};

} // namespace qm::platform
