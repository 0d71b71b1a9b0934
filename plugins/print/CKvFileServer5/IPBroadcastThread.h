#ifndef IP_BROADCAST_THREAD_H
#define IP_BROADCAST_THREAD_H

// Announces the station to kiosks: every six seconds one UDP datagram
// "counter&name&address&ftpport", and one line per datagram in the log
// "IPlog2.txt" of the diagnostics folder (while diagnostics are on).

#include "CKvFileServer5.h"

#include <QHostAddress>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QUdpSocket;

class IPBroadcastThread : public QThread
{
public:
    explicit IPBroadcastThread(QObject* pParent = nullptr);
    ~IPBroadcastThread() override;

    // Called before the thread starts.
    void SetBroadcastInfo(const tagKvBroadcastInfo& info);
    // Clearing the flag ends the loop at once, without a further datagram.
    void SetRunFlag(bool bRun);
    // False when the destination of the info record is not an address.
    bool HasValidDestination() const { return !m_destination.isNull(); }
    // Length of one tick of the loop (one second); tests shorten it.
    void SetTickMilliseconds(int iMs) { m_iTickMs = iMs; }

protected:
    void run() override;

private:
    void SendBroadcast();

    QMutex m_mutex;
    QUdpSocket* m_pSocket = nullptr; // made on the broadcast thread, which uses it
    int m_iCounter = 0;
    QString m_strStationName = QStringLiteral("Rivivev001");
    int m_iUdpPort = 45454;
    int m_iFtpPort = 21;
    QString m_strAddress;
    QHostAddress m_destination = QHostAddress(QHostAddress::Broadcast);
    std::atomic<bool> m_bRunFlag{true};
    int m_iTickMs = 1000;
    // The sleep between ticks: a plain mutex and condition variable, whose
    // waits every thread tool can follow.
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
};

#endif
