/*
 * Sends the station's announcement by UDP from a thread of its own, counting short ticks between
 * datagrams. The settings are stored before the start and then read by the loop, while the atomic
 * run flag and a condition variable let another thread end the loop in mid-sleep.
 */
#include "IPBroadcastThread.h"

#include "TesselPlaces.h"
#include "ThreadHandOver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QUdpSocket>

IPBroadcastThread::IPBroadcastThread(QObject* pParent)
    : QThread(pParent)
{
}

IPBroadcastThread::~IPBroadcastThread()
{
    SetRunFlag(false);
    wait();
    // Everything run() did comes before the members go away.
    tessel::HandOverAcquire(this);
}

void IPBroadcastThread::SetBroadcastInfo(const tagKvBroadcastInfo& info)
{
    m_iUdpPort = info.udpPort;
    m_iFtpPort = info.ftpPort;
    m_strStationName = info.stationName;
    m_strAddress = info.address;
    const QString dest = info.destination.trimmed();
    // A text that is no IP address gives a null QHostAddress, which HasValidDestination() reports.
    m_destination = dest.isEmpty() ? QHostAddress(QHostAddress::Broadcast) : QHostAddress(dest);
}

void IPBroadcastThread::SetRunFlag(bool bRun)
{
    m_bRunFlag.store(bRun);
    if (!bRun) {
        // Taking the mutex before notifying closes the gap between the loop's test of the flag and
        // its sleep; without it the wake-up could be lost for a whole tick.
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_wake.notify_all();
    }
}

void IPBroadcastThread::run()
{
    // The socket belongs to this thread: it is made and used here only.
    QUdpSocket socket;
    m_pSocket = &socket;
    int iTick = 0;
    while (m_bRunFlag.load()) {
        // Five passes raise the count from 0 to 5 and the sixth sends. With ticks of 1000 ms the
        // first datagram leaves after about 5 seconds and the next ones 6 seconds apart.
        if (iTick == 5) {
            SendBroadcast();
            iTick = 0;
        } else {
            ++iTick;
        }
        std::unique_lock<std::mutex> lock(m_sleepMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(m_iTickMs), [this] { return !m_bRunFlag.load(); });
    }
    m_pSocket = nullptr;
    tessel::HandOverRelease(this);
}

void IPBroadcastThread::SendBroadcast()
{
    QMutexLocker lock(&m_mutex);
    QString strText = QString::number(m_iCounter) + QLatin1Char('&') + m_strStationName + QLatin1Char('&') +
                      m_strAddress + QLatin1Char('&');
    if (tessel::DiagnosticsEnabled()) {
        QFile log(tessel::DiagnosticsFile(QStringLiteral("C:/IPlog2.txt")));
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((QString::number(m_iCounter) + QLatin1Char(' ') + m_strAddress + QStringLiteral("\r\n"))
                          .toLocal8Bit());
    }
    strText += QString::number(m_iFtpPort);
    if (m_pSocket)
        m_pSocket->writeDatagram(strText.toLocal8Bit(), m_destination, quint16(m_iUdpPort));
    ++m_iCounter;
}
