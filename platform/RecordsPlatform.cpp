#include "RecordsPlatform.h"

#include <QNetworkInterface>

namespace tessel {

void RemoveVirtualizedDefaultCopy(const QString& /*strDefaultFileName*/) {}

QList<NetworkAdapter> NetworkAdapters()
{
    QList<NetworkAdapter> out;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& ni : all) {
        NetworkAdapter a;
        a.strName = ni.name();
        a.strHardwareAddress = ni.hardwareAddress();
        a.bWired = ni.type() == QNetworkInterface::Ethernet;
        a.bLoopback = ni.type() == QNetworkInterface::Loopback ||
                      ni.flags().testFlag(QNetworkInterface::IsLoopBack);
        out.append(a);
    }
    return out;
}

QStringList WiredAdapterAddresses(const QList<NetworkAdapter>& adapters)
{
    QStringList out;
    for (const NetworkAdapter& a : adapters) {
        if (!a.bWired || a.bLoopback)
            continue;
        QString hex = a.strHardwareAddress;
        hex.remove(QLatin1Char(':'));
        hex.remove(QLatin1Char('-'));
        if (hex.size() != 12)
            continue;
        bool allHex = true;
        for (QChar c : hex)
            allHex = allHex && (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')));
        if (allHex)
            out.append(hex);
    }
    return out;
}

} // namespace tessel
