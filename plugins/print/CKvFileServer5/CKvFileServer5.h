#ifndef CKV_FILE_SERVER5_H
#define CKV_FILE_SERVER5_H

// The kiosk file server plug-in: runs the FTP upload server for kiosks
// through the library KVFtpServer, can announce the station by UDP datagrams
// and lists the machine's usable network addresses. Callers use it only
// through the virtual operations below (in this order) and the inline code.

#include "KvDllBase5.h"
#include "NetworkAddresses.h"

#include <QString>
#include <QStringList>

#include <cstdint>

#ifndef KV_HWND_DEFINED
#define KV_HWND_DEFINED
// A native window handle (QWidget::winId() converted to a pointer).
typedef void* HWND;
#endif

// The FTP settings the caller fills and passes by pointer; the plug-in keeps
// its own copy.
struct tagKvServerBackendSetting
{
    uint8_t option0 = 0;    // the account is enabled
    uint8_t option1 = 0;    // reserved
    uint8_t option2 = 0;    // reserved
    uint8_t option3 = 0;    // reserved
    uint8_t option4 = 0;    // the account may upload, make folders, rename and delete
    QString rootFolder;     // where the account works: the incoming folder (at most 519 bytes of UTF-8)
    QString user;           // at most 259 bytes of UTF-8
    QString password;       // at most 259 bytes of UTF-8
    int value1 = 10;        // most sessions at once
    int ftpPort = 21;       // TCP port (21 needs privileges on this platform)
    int value2 = 5;         // idle minutes after which a session is closed
    QString listenAddress;  // address to listen on; empty: every address of the machine
};

// The announcement the caller passes by value to StartIBThread.
struct tagKvBroadcastInfo
{
    int udpPort = 45454;    // destination UDP port of the datagrams
    int ftpPort = 21;       // FTP port announced to the kiosks
    QString stationName;    // name announced to the kiosks
    QString address;        // station address announced to the kiosks
    QString destination = QStringLiteral("255.255.255.255"); // where the datagrams go; empty: the same
};

class IPBroadcastThread;
class FtpServerControl;

class CKvFileServer5 : public CKvDllBase5
{
public:
    explicit CKvFileServer5(void* hDll);
    ~CKvFileServer5() override;

    // True while the FTP server really listens.
    virtual bool GetFtpStatue();
    virtual bool GetIBStatue();
    virtual QStringList GetIPList();
    virtual void StartFtpThread(HWND hWnd, tagKvServerBackendSetting* pSetting);
    virtual void StopFtpThread();
    virtual bool StartIBThread(tagKvBroadcastInfo info);
    virtual bool StopIBThread();

    // Whether kiosks can reach this machine at ip (not virtual).
    bool IsIPvaild(QString ip) { return tessel::IsUsableNetworkAddress(ip); }

private:
    IPBroadcastThread* m_pIBThread;
    FtpServerControl* m_pFtpControl;
    bool m_bFtpStarted;
    bool m_bIBRunning;
};

#endif
