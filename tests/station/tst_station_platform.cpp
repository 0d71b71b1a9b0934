// The platform layers of the toolbox: storage on USB from a device tree,
// and the release table of the version probe.

#include "OsVersion.h"
#include "ToolboxUtilities.h"
#include "UsbProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using tessel::OsVersionInfo;
using tessel::UsbProbe;

namespace {

// A device tree in the kernel's layout: devices under devices/, the block
// class and the bus entries as links to them.
class FakeSysfs
{
public:
    // Folders are made before the links inside them, because QFile::link does not create missing
    // parents and its result is not checked here. A link made too early would simply be absent
    // from the tree.
    FakeSysfs()
    {
        root = dir.path() + QStringLiteral("/sys");
        mk(QStringLiteral("bus/usb"));
        mk(QStringLiteral("bus/pci"));
        mk(QStringLiteral("class/block"));
        // A USB stick: pci controller -> usb device -> scsi host -> sdb -> sdb1.
        const QString usb = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-1");
        // This one call creates the whole chain from the PCI controller down to sdb1, so the
        // subsystem links below find their device folders in place.
        mk(usb + QStringLiteral("/host6/block/sdb/sdb1"));
        // The stick has a PCI ancestor above its USB ones, while the SATA disk has only a PCI one.
        // The bus/usb links are therefore what tells the two apart.
        link(QStringLiteral("devices/pci0000:00/0000:00:14.0"), QStringLiteral("bus/pci"));
        link(usb, QStringLiteral("bus/usb"));
        link(QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1"), QStringLiteral("bus/usb"));
        blockLink(QStringLiteral("sdb"), usb + QStringLiteral("/host6/block/sdb"));
        blockLink(QStringLiteral("sdb1"), usb + QStringLiteral("/host6/block/sdb/sdb1"));
        // A SATA disk.
        const QString sata = QStringLiteral("devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda");
        mk(sata + QStringLiteral("/sda2"));
        link(QStringLiteral("devices/pci0000:00/0000:00:17.0"), QStringLiteral("bus/pci"));
        blockLink(QStringLiteral("sda2"), sata + QStringLiteral("/sda2"));
        // Mapped devices: dm-0 on the stick, dm-1 on the disk.
        mk(QStringLiteral("devices/virtual/block/dm-0/slaves"));
        mk(QStringLiteral("devices/virtual/block/dm-1/slaves"));
        blockLink(QStringLiteral("dm-0"), QStringLiteral("devices/virtual/block/dm-0"));
        blockLink(QStringLiteral("dm-1"), QStringLiteral("devices/virtual/block/dm-1"));
        // A mapped device sits under devices/virtual with no bus link of its own, so only its
        // slaves entry connects it to real hardware: dm-0 to sdb1, dm-1 to sda2.
        QFile::link(root + QStringLiteral("/") + usb + QStringLiteral("/host6/block/sdb/sdb1"),
                    root + QStringLiteral("/devices/virtual/block/dm-0/slaves/sdb1"));
        QFile::link(root + QStringLiteral("/") + sata + QStringLiteral("/sda2"),
                    root + QStringLiteral("/devices/virtual/block/dm-1/slaves/sda2"));
    }

    // Owns the tree and deletes it on destruction, so a probe given root is useful only while this
    // object lives.
    QTemporaryDir dir;
    QString root;

private:
    void mk(const QString& rel) { QDir().mkpath(root + QLatin1Char('/') + rel); }
    // Gives a device its bus. QFile::link takes the target first, so link(usb, "bus/usb") creates
    // 1-1/subsystem pointing at the absolute path of bus/usb under root.
    void link(const QString& device, const QString& bus)
    {
        QFile::link(root + QLatin1Char('/') + bus, root + QLatin1Char('/') + device + QStringLiteral("/subsystem"));
    }
    // Adds the entry that leads from a kernel name to its device folder: class/block/sdb1 points
    // at .../host6/block/sdb/sdb1.
    void blockLink(const QString& name, const QString& device)
    {
        QFile::link(root + QLatin1Char('/') + device, root + QStringLiteral("/class/block/") + name);
    }
};

} // namespace

class TestStationPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a _data slot with the test of the same name and runs that test once per row,
    // so renaming one means renaming both.
    void usbProbe_data();
    void usbProbe();
    void usbDriveOnThisMachine();
    void windowsVersionCode_data();
    void windowsVersionCode();
};

void TestStationPlatform::usbProbe_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("usb");
    QTest::newRow("partition of a stick") << "/dev/sdb1" << true;
    QTest::newRow("whole stick") << "/dev/sdb" << true;
    QTest::newRow("sata partition") << "/dev/sda2" << false;
    QTest::newRow("mapped on the stick") << "/dev/dm-0" << true;
    QTest::newRow("mapped on the disk") << "/dev/dm-1" << false;
    // The tree has no class/block/sdz, so a node without an entry must give false rather than an
    // error.
    QTest::newRow("unknown device") << "/dev/sdz" << false;
    QTest::newRow("no device") << "" << false;
    QTest::newRow("escape from the class folder") << "/dev/../sdb1/.." << false;
}

void TestStationPlatform::usbProbe()
{
    QFETCH(QString, node);
    QFETCH(bool, usb);
    FakeSysfs sys;
    QVERIFY(sys.dir.isValid());
    QString asked;
    // The callback replaces the lookup from path to device node, so the result depends on the row
    // and the fake tree, not on what is mounted. It also records the path it was asked for.
    UsbProbe probe(sys.root, [&](const QString& path) {
        asked = path;
        return node;
    });
    QCOMPARE(probe.isUsbStorage(QStringLiteral("/media/stick/photos")), usb);
    QCOMPARE(asked, QStringLiteral("/media/stick/photos"));
    // On the rows that expect true the callback would still name a USB node, so false here must
    // come from the empty path itself.
    QVERIFY(!probe.isUsbStorage(QString())); // an empty path asks nothing
}

// Runs against the real system and checks only negative answers, since no USB drive can be assumed
// to be present.
void TestStationPlatform::usbDriveOnThisMachine()
{
    QVERIFY(!IsUsbDrive(QString()));
    QVERIFY(!IsUsbDrive(QStringLiteral("e:/photos"))); // no drive letters here: a missing path
    QVERIFY(!IsUsbDrive(QStringLiteral("/proc/self"))); // not a block device
    QVERIFY(UsbProbe::storageDeviceOf(QStringLiteral("/proc/self")).isEmpty());
}

void TestStationPlatform::windowsVersionCode_data()
{
    QTest::addColumn<uint>("platform");
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<int>("productType");
    QTest::addColumn<int>("suite");
    QTest::addColumn<bool>("r2");
    QTest::addColumn<bool>("wow64");
    QTest::addColumn<int>("code");
    // The u suffixes matter: Qt Test checks each value's type against its column, and the first
    // three columns are uint.
    QTest::newRow("nothing known") << 0u << 0u << 0u << 0 << 0 << false << false << 0;
    QTest::newRow("Me") << 1u << 4u << 90u << 0 << 0 << false << false << 3;
    QTest::newRow("95") << 1u << 4u << 0u << 0 << 0 << false << false << 1;
    QTest::newRow("98") << 1u << 4u << 10u << 0 << 0 << false << false << 2;
    // For 6.1, product type 1 gives 20, or 21 with wow64 set. Types 3 and 0 give 18 in the rows
    // below.
    QTest::newRow("7") << 2u << 6u << 1u << 1 << 0 << false << false << 20;
    QTest::newRow("7 64") << 2u << 6u << 1u << 1 << 0 << false << true << 21;
    QTest::newRow("2008 R2") << 2u << 6u << 1u << 3 << 0 << false << false << 18;
    QTest::newRow("Vista 64") << 2u << 6u << 0u << 1 << 0 << false << true << 15;
    QTest::newRow("2008") << 2u << 6u << 0u << 2 << 0 << false << false << 16;
    QTest::newRow("no extended facts: server") << 2u << 6u << 1u << 0 << 0 << false << false << 18;
    // The suite bit decides here: the same 5.2 facts without 0x8000 give 0, or 7 when wow64 is
    // set.
    QTest::newRow("Home Server") << 2u << 5u << 2u << 1 << 0x8000 << false << false << 8;
    QTest::newRow("XP x64") << 2u << 5u << 2u << 1 << 0 << false << true << 7;
    QTest::newRow("5.2 workstation 32") << 2u << 5u << 2u << 1 << 0 << false << false << 0;
    QTest::newRow("2003 R2 64") << 2u << 5u << 2u << 3 << 0 << true << true << 13;
    QTest::newRow("2003") << 2u << 5u << 2u << 3 << 0 << false << false << 10;
    // wow64 is set yet the code stays 6, so for 5.1 the flag must not change the result.
    QTest::newRow("XP") << 2u << 5u << 1u << 1 << 0 << false << true << 6;
    QTest::newRow("2000") << 2u << 5u << 0u << 1 << 0 << false << false << 5;
    QTest::newRow("NT 4") << 2u << 4u << 0u << 1 << 0 << false << false << 4;
    QTest::newRow("6.2 later") << 2u << 6u << 2u << 1 << 0 << false << false << 0;
    QTest::newRow("10") << 2u << 10u << 0u << 1 << 0 << false << true << 0;
    // These are the facts of row "7" apart from the platform, which alone turns 20 into 0.
    QTest::newRow("other platform") << 3u << 6u << 1u << 1 << 0 << false << false << 0;
}

void TestStationPlatform::windowsVersionCode()
{
    QFETCH(uint, platform);
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(int, productType);
    QFETCH(int, suite);
    QFETCH(bool, r2);
    QFETCH(bool, wow64);
    QFETCH(int, code);
    OsVersionInfo info;
    info.platformId = platform;
    info.major = major;
    info.minor = minor;
    // The columns are plain int, so the values are narrowed to the field types here. 0x8000 is
    // 32768, which fits uint16_t but would not fit a signed 16-bit field.
    info.productType = uint8_t(productType);
    info.suiteMask = uint16_t(suite);
    info.serverR2 = r2;
    info.wow64 = wow64;
    QCOMPARE(tessel::windowsVersionCode(info), code);
    // Independent of the row: the version facts of the machine running the test must map to 0, the
    // same code the table gives for unlisted systems.
    QCOMPARE(tessel::windowsVersionCode(tessel::osVersion()), 0);
}

QTEST_MAIN(TestStationPlatform)
#include "tst_station_platform.moc"
