#ifndef TESSEL_FILE_SIZE_LIMIT_H
#define TESSEL_FILE_SIZE_LIMIT_H

// A full disk for tests: while a FileSizeLimit lives, no file of the process
// grows beyond the given size, so the writes that would go past it fail as
// on a full disk (SIGXFSZ is ignored, so they return an error instead of
// ending the process). Portable and without privileges, unlike a small
// mounted file system.

#include <csignal>
#include <sys/resource.h>

namespace tessel::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t iBytes)
    {
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = iBytes;
        m_bSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_bSet; }

private:
    rlimit m_old{};
    void (*m_pOldHandler)(int) = SIG_DFL;
    bool m_bSet = false;
};

} // namespace tessel::test

#endif
