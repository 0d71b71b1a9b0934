/*
 * Wraps one stdio stream and records its state twice, as the stream pointer and as the mode it was
 * opened in. Open sets the mode only after fopen succeeds, and Close resets both. A mode other
 * than -1 therefore means a valid stream, which is why Read, Write and Seek test the mode alone
 * before using the pointer.
 */
#include "CAFile.h"

CAFile::CAFile() : m_file(nullptr), m_currentMode(-1) {}

CAFile::~CAFile()
{
    Close();
    m_file = nullptr;
    m_currentMode = -1;
}

bool CAFile::Open(const char* FileName, int Mode, int /*Dummy*/)
{
    // Indexed by Mode, so the order must follow OperationMode; the range check has to precede the
    // lookup.
    static const char* const s_modes[] = {"rb", "wb", "ab"};
    if (Mode < modeRead || Mode > modeAppend)
        return false;
    if (!FileName)
        return false;
    Close();
    m_file = std::fopen(FileName, s_modes[Mode]);
    if (!m_file)
        return false;
    m_currentMode = Mode;
    return true;
}

bool CAFile::Close()
{
    if (m_currentMode != -1) {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        m_currentMode = -1;
    }
    return true;
}

int CAFile::Read(void* buf, int Len)
{
    if (m_currentMode != modeRead || !buf || Len <= 0)
        return 0;
    return static_cast<int>(std::fread(buf, 1, static_cast<size_t>(Len), m_file));
}

int CAFile::Write(void* buf, int Len)
{
    if (m_currentMode != modeWrite && m_currentMode != modeAppend)
        return 0;
    if (buf && Len > 0)
        std::fwrite(buf, 1, static_cast<size_t>(Len), m_file);
    return 1;
}

bool CAFile::Seek(int Offset, int Base)
{
    if (m_currentMode == -1)
        return false;
    int whence;
    switch (Base) {
    case begin: whence = SEEK_SET; break;
    case current: whence = SEEK_CUR; break;
    case end: whence = SEEK_END; break;
    default: return false;
    }
    return std::fseek(m_file, Offset, whence) == 0;
}
