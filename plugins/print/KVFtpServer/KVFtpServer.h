#ifndef KV_FTP_SERVER_H
#define KV_FTP_SERVER_H

// The interface of the kiosk FTP server library KVFtpServer.so: three C
// entries and the records they take. The records are plain memory handed
// from the file server plug-in to the library in the same process, so they
// are in the machine's own byte order (little-endian on every machine the
// station runs on). The window handle and the account address are 64 bits
// wide; every size and offset is checked here, once, for both sides.
//
// Server record, 960 bytes
//   0    4   record size (960)          4    4   version (1)
//   8    8   window handle of the host (kept, not used)
//   16   4   TCP port                   20   4   most logged-in sessions at once (value 1)
//   24   4   idle minutes of a session (value 2)
//   28   4   1
//   32   64  listen address as text; empty: every address of the machine
//   96   336 zero
//   432  260 greeting text              692  260 farewell text
//   952  8   address of the account record
//
// Account record, 1468 bytes
//   0    4   record size (1468)         4    4   version (1)
//   8    1   option 2 (reserved)        9    1   option 4: the account may upload,
//                                               make folders, rename and delete
//   10   1   option 3 (reserved)        11   1   option 1 (reserved)
//   12   1   option 0: the account is enabled
//   13   11  zero
//   24   260 user     284  260 password     544  520 root folder
//   1064 404 zero
//
// Limits record, 24 bytes: six 32-bit integers
//   record size (24), version (1), most connections from one client
//   address, most failed log-ins of one client address (across sessions;
//   then the address waits 5 s, twice as long each further time, at most an
//   hour), idle seconds of a session (0: the server record's idle minutes),
//   seconds to wait for a passive data connection (0: 30).
//   A connection has 30 s to log in (less when sessions idle out sooner);
//   connections that have not logged in do not count against the logged-in
//   sessions, and when too many of them wait the oldest one is closed.
//
// Strings are UTF-8, zero-terminated, in zero-filled fields; a field without
// a terminator makes the record invalid.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct tagKV_FTP_ACCOUNT
{
    uint32_t dwSize;
    uint32_t dwVersion;
    uint8_t bOption2;
    uint8_t bOption4;
    uint8_t bOption3;
    uint8_t bOption1;
    uint8_t bOption0;
    uint8_t bReserved1[11];
    char szUser[260];
    char szPassword[260];
    char szRootFolder[520];
    uint8_t bReserved2[404];
};

struct tagKV_FTP_SERVER
{
    uint32_t dwSize;
    uint32_t dwVersion;
    uint64_t qwWindowHandle;
    int32_t iPort;
    int32_t iMaxSessions;
    int32_t iIdleMinutes;
    int32_t iOne;
    char szListenAddress[64];
    uint8_t bReserved[336];
    char szGreeting[260];
    char szFarewell[260];
    uint64_t qwAccount; // address of a tagKV_FTP_ACCOUNT
};

struct tagKV_FTP_LIMITS
{
    int32_t iSize;
    int32_t iVersion;
    int32_t iMaxSessionsPerAddress;
    int32_t iMaxFailedLogins;
    int32_t iIdleSeconds;
    int32_t iDataWaitSeconds;
};

#pragma pack(pop)

static_assert(sizeof(tagKV_FTP_ACCOUNT) == 1468, "account record is 1468 bytes");
static_assert(offsetof(tagKV_FTP_ACCOUNT, bOption2) == 8, "account option 2 at 8");
static_assert(offsetof(tagKV_FTP_ACCOUNT, bOption0) == 12, "account option 0 at 12");
static_assert(offsetof(tagKV_FTP_ACCOUNT, szUser) == 24, "account user at 24");
static_assert(offsetof(tagKV_FTP_ACCOUNT, szPassword) == 284, "account password at 284");
static_assert(offsetof(tagKV_FTP_ACCOUNT, szRootFolder) == 544, "account root at 544");
static_assert(offsetof(tagKV_FTP_ACCOUNT, bReserved2) == 1064, "account tail at 1064");

static_assert(sizeof(tagKV_FTP_SERVER) == 960, "server record is 960 bytes");
static_assert(offsetof(tagKV_FTP_SERVER, qwWindowHandle) == 8, "window handle at 8");
static_assert(offsetof(tagKV_FTP_SERVER, iPort) == 16, "port at 16");
static_assert(offsetof(tagKV_FTP_SERVER, iMaxSessions) == 20, "value 1 at 20");
static_assert(offsetof(tagKV_FTP_SERVER, iIdleMinutes) == 24, "value 2 at 24");
static_assert(offsetof(tagKV_FTP_SERVER, szListenAddress) == 32, "listen address at 32");
static_assert(offsetof(tagKV_FTP_SERVER, szGreeting) == 432, "greeting at 432");
static_assert(offsetof(tagKV_FTP_SERVER, szFarewell) == 692, "farewell at 692");
static_assert(offsetof(tagKV_FTP_SERVER, qwAccount) == 952, "account address at 952");

static_assert(sizeof(tagKV_FTP_LIMITS) == 24, "limits record is 24 bytes");

enum : uint32_t {
    KV_FTP_SERVER_RECORD_SIZE = sizeof(tagKV_FTP_SERVER),
    KV_FTP_ACCOUNT_RECORD_SIZE = sizeof(tagKV_FTP_ACCOUNT),
    KV_FTP_LIMITS_RECORD_SIZE = sizeof(tagKV_FTP_LIMITS),
    KV_FTP_RECORD_VERSION = 1
};

// Results of the entries.
enum {
    KV_FTP_OK = 1,          // done; the server listens (StartFtpServer)
    KV_FTP_NOT_RUNNING = 0, // StopFtpServer: nothing was running
    KV_FTP_LISTEN_FAILED = -1, // the port could not be opened (in use, needs privileges)
    KV_FTP_BAD_SETTING = -2,   // no or invalid records, root folder empty or missing
    KV_FTP_NO_APPLICATION = -3 // the host has no Qt application object to serve with
};

// The entries, resolved by name.
typedef int (*PFN_KV_SET_FTP_DATA)(const tagKV_FTP_SERVER* pServer, const tagKV_FTP_LIMITS* pLimits);
typedef int (*PFN_KV_START_FTP_SERVER)();
typedef int (*PFN_KV_STOP_FTP_SERVER)();

#endif
