#ifndef FTP_SERVER_CONTROL_H
#define FTP_SERVER_CONTROL_H

// Drives the FTP server library KVFtpServer: loads it from the program
// folder, hands it the server, account and limits records and starts and
// stops it.

#include "CKvFileServer5.h"

#include <QString>

#include <cstdint>

struct tagKV_FTP_SERVER;
struct tagKV_FTP_ACCOUNT;
struct tagKV_FTP_LIMITS;

class FtpServerControl
{
public:
    FtpServerControl();
    ~FtpServerControl();

    // True only when the library loaded, took the records and listens.
    bool Start(HWND hWnd, const tagKvServerBackendSetting* pSetting);
    void Stop();
    bool IsRunning() const { return m_bRunning; }

    // The records handed to the library, built from the copied settings;
    // false when a text does not fit its field.
    bool BuildRecords(tagKV_FTP_SERVER* pServer, tagKV_FTP_ACCOUNT* pAccount, tagKV_FTP_LIMITS* pLimits) const;
    void CopySetting(HWND hWnd, const tagKvServerBackendSetting& setting);

private:
    HWND m_hWnd = nullptr;
    uint8_t m_bOption[5] = {0, 0, 0, 0, 0};
    QString m_strRootFolder;
    QString m_strUser;
    QString m_strPassword;
    QString m_strListenAddress;
    int m_iValue1 = 0;
    int m_iFtpPort = 0;
    int m_iValue2 = 0;
    bool m_bRunning = false;
};

#endif
