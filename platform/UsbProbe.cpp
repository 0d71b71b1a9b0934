/*
 * Decides whether a path lies on USB storage by finding its block device and then following that
 * device through the tree under m_sysRoot. isUsbStorage() gets the node from the resolver and
 * hands its bare name, such as sdb1, to blockDeviceIsUsb(). That method climbs the parent
 * directories and, if this finds nothing, calls itself for the devices a mapped one is built on.
 */
#include "UsbProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace tessel {

UsbProbe::UsbProbe(QString sysRoot, DeviceResolver resolver)
    : m_sysRoot(QDir::cleanPath(sysRoot)), m_resolver(resolver ? std::move(resolver) : DeviceResolver(&storageDeviceOf))
{
}

QString UsbProbe::storageDeviceOf(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return QString();
    const QString device = QString::fromLocal8Bit(storage.device());
    // Memory and network file systems name a source that is no node under /dev, so they end here.
    if (!device.startsWith(QLatin1String("/dev/")))
        return QString();
    // /dev/disk/by-* and /dev/mapper/* are links to the kernel's own names.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}

bool UsbProbe::isUsbStorage(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QString node = m_resolver(path);
    if (node.isEmpty())
        return false;
    return blockDeviceIsUsb(QFileInfo(node).fileName(), 0);
}

bool UsbProbe::blockDeviceIsUsb(const QString& name, int depth) const
{
    // Mapped devices can stack, but not without end.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || depth > 8)
        return false;
    const QString entry = m_sysRoot + QLatin1String("/class/block/") + name;
    const QString device = QFileInfo(entry).canonicalFilePath();
    if (device.isEmpty())
        return false;
    const QString usbBus = QFileInfo(m_sysRoot + QLatin1String("/bus/usb")).canonicalFilePath();
    const QString root = QFileInfo(m_sysRoot).canonicalFilePath();
    if (!usbBus.isEmpty()) {
        // Climbs from the device's real directory toward the root, so a partition passes its disk
        // and the controller above it. The first directory whose subsystem link resolves to the
        // USB bus gives the answer; the root itself is not tested.
        for (QString dir = device; dir.startsWith(root) && dir.size() > root.size();
             dir = QFileInfo(dir).path()) {
            const QString subsystem = QFileInfo(dir + QLatin1String("/subsystem")).canonicalFilePath();
            if (!subsystem.isEmpty() && subsystem == usbBus)
                return true;
        }
    }
    // A mapped device (crypt, LVM) is on USB when one of the devices it is
    // built on is.
    const QStringList slaves = QDir(entry + QLatin1String("/slaves")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& slave : slaves) {
        if (blockDeviceIsUsb(slave, depth + 1))
            return true;
    }
    return false;
}

bool IsPathOnUsbStorage(const QString& path) { return UsbProbe().isUsbStorage(path); }

} // namespace tessel
