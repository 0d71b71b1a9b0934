#ifndef KV_CAFILE_H
#define KV_CAFILE_H

// A small wrapper round one buffered binary file stream, used by the
// printer-data libraries to read their table files. Every failure is a false
// or 0 result; nothing is logged.

#include <cstdio>

class CAFile
{
public:
    enum OperationMode { modeRead = 0, modeWrite = 1, modeAppend = 2 };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CAFile();
    // Closes a stream that is still open.
    virtual ~CAFile();

    // Mode: modeRead ("rb"), modeWrite ("wb", creates or truncates) or
    // modeAppend ("ab"). Dummy is not used. An object that is still open is
    // closed first. False for another Mode (nothing changes) or when the file
    // cannot be opened (the object is then closed).
    bool Open(const char* FileName, int Mode, int Dummy = 0);
    // Always true; closes the stream when one is open.
    bool Close();
    // The number of bytes read (fewer at the end of the file); 0 unless open
    // for reading.
    int Read(void* buf, int Len);
    // 1 once the bytes are handed to the stream; 0 unless open for writing or
    // appending.
    int Write(void* buf, int Len);
    // Base is a SeekPosition. False when closed, for another Base, or when
    // the stream refuses the move.
    bool Seek(int Offset, int Base);

    bool IsOpen() const { return m_currentMode != -1; }

private:
    CAFile(const CAFile&) = delete;
    CAFile& operator=(const CAFile&) = delete;

    std::FILE* m_file;
    int m_currentMode;
};

#endif
