#ifndef TESSEL_USB_PROBE_H
#define TESSEL_USB_PROBE_H

// Whether a path lies on a storage device attached through USB. A path is
// on USB when the block device that holds its file system (a partition, a
// whole disk, or a mapped device built on such) sits below a USB device in
// the kernel's device tree. Paths on memory, overlay or network file
// systems, missing paths and any failure answer false.

#include <QString>

#include <functional>

namespace tessel {

class UsbProbe
{
public:
    // The block device node ("/dev/sdb1") of the file system holding a
    // path, empty when there is none.
    using DeviceResolver = std::function<QString(const QString& path)>;

    // sysRoot: the root of the kernel's device tree; resolver: the default
    // resolves through the mounted file systems.
    explicit UsbProbe(QString sysRoot = QStringLiteral("/sys"), DeviceResolver resolver = DeviceResolver());

    bool isUsbStorage(const QString& path) const;

    // The default resolver.
    static QString storageDeviceOf(const QString& path);

private:
    bool blockDeviceIsUsb(const QString& name, int depth) const;

    QString m_sysRoot;
    DeviceResolver m_resolver;
};

// isUsbStorage of the default probe.
bool IsPathOnUsbStorage(const QString& path);

} // namespace tessel

#endif
