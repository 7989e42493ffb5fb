/*
 * Points descriptor 1 at a file after saving a duplicate of it, and later restores it from that
 * duplicate, whose number also marks the redirection as active.
 */
#include "platform/stdout_redirect.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace qm::platform
{

namespace
{

// Buffered text belongs to the destination it was written for.
void flushStandardOutput()
{
    std::cout.flush();
    std::fflush(stdout);
}

} // namespace

bool StdoutRedirect::redirectTo(const QString &filePath)
{
    // A second switch would overwrite m_savedFd and lose the way back to the earlier output.
    if (isActive())
        return false;
    const int fileFd = ::open(QFile::encodeName(filePath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fileFd < 0)
        return false;
    flushStandardOutput();
    m_savedFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    // dup2 does not carry over close-on-exec, so child programs inherit the redirected output,
    // while the saved duplicate stays out of them.
    const bool switched = m_savedFd >= 0 && ::dup2(fileFd, STDOUT_FILENO) >= 0;
    ::close(fileFd);
    if (!switched && m_savedFd >= 0) {
        ::close(m_savedFd);
        m_savedFd = -1;
    }
    return switched;
}

void StdoutRedirect::restore()
{
    if (!isActive())
        return;
    flushStandardOutput();
    ::dup2(m_savedFd, STDOUT_FILENO);
    ::close(m_savedFd);
    m_savedFd = -1;
}

} // namespace qm::platform
