/*
 * Accepts an address only when it is IPv4, neither loopback nor link-local, and held now by a
 * running interface.
 */
#include "NetworkAddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace tessel {

bool IsUsableNetworkAddress(const QString& strAddress)
{
    QHostAddress wanted;
    if (!wanted.setAddress(strAddress.trimmed()))
        return false;
    bool isV4 = false;
    const quint32 v4 = wanted.toIPv4Address(&isV4);
    if (!isV4 || wanted.isLoopback() || (v4 & 0xFFFF0000u) == 0xA9FE0000u)
        return false;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : all) {
        const QNetworkInterface::InterfaceFlags f = itf.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) ||
            (f & QNetworkInterface::IsLoopBack))
            continue;
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        for (const QNetworkAddressEntry& e : entries) {
            bool entryV4 = false;
            if (e.ip().toIPv4Address(&entryV4) == v4 && entryV4)
                return true;
        }
    }
    return false;
}

} // namespace tessel
