#ifndef TESSEL_RECORDS_PLATFORM_H
#define TESSEL_RECORDS_PLATFORM_H

// Platform services of the records database.

#include <QString>
#include <QStringList>

namespace tessel {

// Windows keeps a virtualized copy of files that a program writes into its
// own folder; before a default database is copied to the user's data folder
// that copy is deleted. No such store exists here: this does nothing.
void RemoveVirtualizedDefaultCopy(const QString& strDefaultFileName);

// One network interface as the MAC-address rule sees it.
struct NetworkAdapter
{
    QString strName;
    QString strHardwareAddress; // as Qt gives it, "00:1A:2B:3C:4D:5E"
    bool bWired = false;        // an Ethernet adapter
    bool bLoopback = false;
};

// The machine's network adapters, from Qt's network interfaces.
QList<NetworkAdapter> NetworkAdapters();

// The hardware addresses of the wired (Ethernet, not loopback) adapters in
// the list, as twelve hexadecimal digits without separators, in the case Qt
// gives them. Addresses that are not twelve hex digits are left out.
QStringList WiredAdapterAddresses(const QList<NetworkAdapter>& adapters);

} // namespace tessel

#endif
