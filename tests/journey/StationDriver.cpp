/*
 * Runs a station under test on a virtual X display and gives it keys, clicks and kiosk uploads
 * through short-lived command-line tools. PreparePlaces and StartDisplay come before StartStation,
 * because StationEnvironment hands the station the home folder they filled and the display they
 * opened. Windows, Geometry and Screen read the state back, and Difference is the measure by which
 * Shot and Painted tell that a picture has settled. The print service's port and the list of its
 * records outlive each service process, so a test can kill and restart it under a running station.
 */
#include "StationDriver.h"

#include "RoadDriver.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QTcpServer>

namespace {

const QStringList kTools{QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("import"),
                         QStringLiteral("curl")};

// The kiosk account of the upload server, as the station's settings keep it
// by default.
const char kKioskUser[] = "Kelv:9617";

// Listening on port 0 lets the system pick an unused port. The probe closes when it leaves scope,
// so the number is free again for the server that is to take it. 0 means that no port could be
// had.
quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

// A screen text such as "1280x1024" gives the size 1280 by 1024; a text that does not split into
// two parts at the "x" leaves m_size invalid. The text itself is kept too, for the X server's
// argument and the picture names.
StationDriver::StationDriver(const QString& strScreen, const QString& strShotFolder)
    : m_strScreen(strScreen), m_strShotFolder(strShotFolder),
      m_strProgramFolder(tessel::test::BuiltProgramFolder())
{
    const QStringList lstParts = strScreen.split(QLatin1Char('x'));
    if (lstParts.size() == 2)
        m_size = QSize(lstParts.at(0).toInt(), lstParts.at(1).toInt());
    QDir().mkpath(m_strShotFolder);
    // JOURNEY_KEEP=1 keeps the station's places for a look after the run.
    if (qEnvironmentVariableIntValue("JOURNEY_KEEP") == 1) {
        m_home.setAutoRemove(false);
        qInfo("the station's places stay in %s", qPrintable(m_home.path()));
    }
    // This folder becomes XDG_RUNTIME_DIR, which the XDG rules want to be open to its owner alone;
    // hence the narrowed permissions.
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(m_home.path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Stops the processes this object owns before its members go, so that neither still runs when the
// temporary home is removed. A station from StartStation belongs to the caller and has to be ended
// earlier, while its display and places still exist.
StationDriver::~StationDriver()
{
    KillPrintService();
    if (m_xserver) {
        // Asking politely first lets the X server remove its lock file and socket; the kill is for
        // one that has not gone after 5 s. The last wait returns at once when the server has
        // already ended.
        m_xserver->terminate();
        if (!m_xserver->waitForFinished(5000))
            m_xserver->kill();
        m_xserver->waitForFinished(5000);
    }
}

// Looks for each tool on the PATH without running it. All missing names are gathered before
// returning, so one skip message can list them together.
bool StationDriver::ToolsPresent(QString* pstrMissing)
{
    QStringList lstMissing;
    for (const QString& strTool : kTools) {
        if (QStandardPaths::findExecutable(strTool).isEmpty())
            lstMissing << strTool;
    }
    if (pstrMissing)
        *pstrMissing = lstMissing.join(QStringLiteral(", "));
    return lstMissing.isEmpty();
}

// Has to run before the station and the print service start, and after SetPrinters, since the
// printers are copied into the options here. pstrError must not be null, as the kiosk part writes
// to it directly.
bool StationDriver::PreparePlaces(QString* pstrError)
{
    // The road's own set-up: the printer database with one ready printer,
    // the print-job manager's folder, the back-end settings.
    tessel::road::RoadOptions options;
    options.strHome = m_home.path();
    options.strPrintJobFolder = PrintJobFolder();
    options.strIncoming = IncomingFolder();
    options.printers = m_printers;
    if (!QDir().mkpath(IncomingFolder()) || !tessel::road::PrepareRoadPlaces(options, pstrError))
        return false;
    // The kiosk upload server: on, at a loopback port nobody holds now.
    m_uKioskPort = FreeLoopbackPort();
    const QString strKioskFolder = m_home.path() + QStringLiteral("/Kelv/Orrery2");
    if (m_uKioskPort == 0 || !QDir().mkpath(strKioskFolder)) {
        *pstrError = QStringLiteral("no port or folder for the kiosk server");
        return false;
    }
    // The station reads its kiosk server settings from this file, so the port written here has to
    // be the one UploadKioskOrder later connects to; both come from m_uKioskPort.
    const QString strKioskSettings = strKioskFolder + QStringLiteral("/N480BackendSet.xml");
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("ConnectToZelvio"), QStringLiteral("1"),
                      strKioskSettings);
    tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("FtpPortNum"), QString::number(m_uKioskPort),
                      strKioskSettings);
    return true;
}

// Uploads the plain files directly inside the data folder in name order, then the order file. For
// a data folder "A1" holding "1.jpg" the list is "A1/1.jpg", "xml/A1.xml". The first failure ends
// the upload, and the files sent before it stay on the server.
bool StationDriver::UploadKioskOrder(const QString& strStage, const QString& strDataFolder, QString* pstrError) const
{
    QStringList lstFiles;
    const QDir data(strStage + QLatin1Char('/') + strDataFolder);
    for (const QString& strName : data.entryList(QDir::Files, QDir::Name))
        lstFiles << strDataFolder + QLatin1Char('/') + strName;
    // The order file goes last so that the pictures it belongs to are already on the server when
    // it arrives.
    lstFiles << QStringLiteral("xml/") + strDataFolder + QStringLiteral(".xml");
    const QString strServer = QStringLiteral("ftp://127.0.0.1:%1/").arg(m_uKioskPort);
    for (const QString& strFile : lstFiles) {
        QProcess curl;
        // With strStage as working directory, the same relative path serves as the local file and
        // as the path on the server.
        curl.setWorkingDirectory(strStage);
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--ftp-create-dirs"),
                    QStringLiteral("--user"), QString::fromLatin1(kKioskUser), QStringLiteral("--upload-file"),
                    strFile, strServer + strFile});
        // Each file has 30 s. A client that has not ended, has crashed or has returned an error
        // code counts as a failure.
        if (!curl.waitForFinished(30000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
            *pstrError = strFile + QStringLiteral(": ") + QString::fromLocal8Bit(curl.readAllStandardError());
            return false;
        }
    }
    return true;
}

// Leaves m_strDisplay and m_empty set, which Run, Screen and Painted rely on; nothing that touches
// the display may be called earlier.
bool StationDriver::StartDisplay(QString* pstrError)
{
    // The server names the free display it took on its standard output, so
    // parallel runs never race for a number.
    m_xserver = std::make_unique<QProcess>();
    // Standard output must carry nothing but the display number, so error text is kept apart and
    // dropped.
    m_xserver->setProcessChannelMode(QProcess::SeparateChannels);
    m_xserver->setStandardErrorFile(QProcess::nullDevice());
    // The argument after -displayfd is the descriptor the server writes its number to, here
    // standard output. Without -noreset the server would reset each time its last client leaves,
    // and the tools run here are clients that come and go.
    m_xserver->start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      m_strScreen + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-noreset")});
    if (!m_xserver->waitForStarted(10000)) {
        *pstrError = QStringLiteral("the X server did not start");
        return false;
    }
    QByteArray number;
    const QDeadlineTimer deadline(20000);
    // The number may arrive in pieces, so reading goes on until the newline: "1" alone could be
    // the start of "12". The loop also ends when the server dies, rather than waiting out the full
    // 20 s.
    while (!number.contains('\n') && !deadline.hasExpired() && m_xserver->state() == QProcess::Running) {
        m_xserver->waitForReadyRead(int(deadline.remainingTime()));
        number += m_xserver->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        *pstrError = QStringLiteral("the X server named no display");
        return false;
    }
    // An answer of "7" and a newline becomes ":7". The display name has to be set before the first
    // picture, because Screen passes it to the tool.
    m_strDisplay = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    m_empty = Screen();
    if (m_empty.isNull()) {
        *pstrError = QStringLiteral("no picture of the empty screen");
        return false;
    }
    return true;
}

// The caller owns the process and gets it even if it did not start, so its state has to be
// checked. Error output is passed through to the test's own, while standard output is dropped.
std::unique_ptr<QProcess> StationDriver::StartStation() const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(StationEnvironment());
    process->setWorkingDirectory(m_strProgramFolder);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(m_strProgramFolder + QStringLiteral("/Tessel"), QStringList());
    process->waitForStarted(10000);
    return process;
}

// Starts from the test's own environment and replaces what would lead the station to the user's
// display, home or data. It is built anew on each call, so a service port learned later reaches
// only processes started after that.
QProcessEnvironment StationDriver::StationEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString strHome = m_home.path();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), strHome);
    env.insert(QStringLiteral("XDG_DATA_HOME"), strHome);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), strHome + QStringLiteral("/run"));
    env.insert(QStringLiteral("TESSEL_SHARED_DOCS"), strHome + QStringLiteral("/shared"));
    env.insert(QStringLiteral("TESSEL_PROGRAM_DIR"), m_strProgramFolder);
    // Removed rather than left alone, since the test process may have inherited it. The same holds
    // for the service port while no service has run, and for the session manager of the desktop
    // the test was started from.
    env.remove(QStringLiteral("TESSEL_TEST_HOME"));
    if (m_uServicePort != 0)
        env.insert(QStringLiteral("TESSEL_PRINT_SERVICE_PORT"), QString::number(m_uServicePort));
    else
        env.remove(QStringLiteral("TESSEL_PRINT_SERVICE_PORT"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    return env;
}

// The first start asks for port 0 and remembers the port the service reports; later starts ask for
// that same port, because a running station already has it in its environment. A service that
// reports another port counts as failed.
bool StationDriver::StartPrintService(QString* pstrError)
{
    // The former service has to be gone first, or it would still hold the port the new one asks
    // for.
    KillPrintService();
    // The number comes from the successful starts so far: with two records kept, the next file is
    // print-service-3.xml. A failed start adds no record, so the next attempt uses the same name.
    const QString strRecord =
        m_home.path() + QStringLiteral("/print-service-%1.xml").arg(m_lstServiceRecords.size() + 1);
    m_service = std::make_unique<QProcess>();
    m_service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList lstArgs{QStringLiteral("--record"), strRecord, QStringLiteral("--port"), QString::number(m_uServicePort)};
    for (const tessel::road::RoadPrinter& printer : qAsConst(m_printers))
        lstArgs << QStringLiteral("--printer") << printer.strSerial;
    m_service->start(QStringLiteral(TESSEL_PRINT_SERVICE_PROGRAM), lstArgs);
    if (!m_service->waitForStarted(10000)) {
        *pstrError = QStringLiteral("the print service did not start");
        return false;
    }
    // "listening <port>" once it takes connections.
    QByteArray line;
    const QDeadlineTimer deadline(20000);
    while (!line.contains('\n') && !deadline.hasExpired() && m_service->state() == QProcess::Running) {
        m_service->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        line += m_service->readAllStandardOutput();
    }
    const QList<QByteArray> words = line.trimmed().split(' ');
    // "listening 40123" gives 40123. Any other wording, a missing number or text that is no number
    // gives 0 and is reported as a failure, together with what the service wrote.
    const quint16 uPort = words.size() == 2 && words.first() == "listening" ? quint16(words.last().toUInt()) : 0;
    if (uPort == 0 || (m_uServicePort != 0 && uPort != m_uServicePort)) {
        *pstrError = QStringLiteral("the print service did not listen: ") + QString::fromLocal8Bit(line);
        return false;
    }
    m_uServicePort = uPort;
    m_lstServiceRecords << strRecord;
    return true;
}

// Does nothing when there is no service. Waiting for the end matters, since a restart needs the
// port back; m_uServicePort and the records are kept for it.
void StationDriver::KillPrintService()
{
    if (!m_service)
        return;
    if (m_service->state() != QProcess::NotRunning) {
        m_service->kill();
        m_service->waitForFinished(10000);
    }
    m_service.reset();
}

bool StationDriver::PrintServiceRunning() const { return m_service && m_service->state() == QProcess::Running; }

// Blocks for up to 20 s and returns the trimmed output whether or not the tool succeeded, so a
// caller that needs to know must pass pbOk. Only DISPLAY differs from the test's own environment;
// the station's home is not used here.
QString StationDriver::Run(const QString& strProgram, const QStringList& lstArgs, bool* pbOk) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    tool.setProcessEnvironment(env);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(strProgram, lstArgs);
    const bool bOk = tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (pbOk)
        *pbOk = bOk;
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The title is anchored at both ends, so "Tessel" becomes "^Tessel$" and does not match "Tessel
// Help". With a process id, --all demands that both the id and the title match; otherwise either
// one would do. No match gives an empty list.
QStringList StationDriver::Windows(const QString& strTitleRegex, qint64 iPid) const
{
    QStringList lstArgs{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
    if (iPid > 0)
        lstArgs << QStringLiteral("--pid") << QString::number(iPid);
    lstArgs << QStringLiteral("--name") << QLatin1Char('^') + strTitleRegex + QLatin1Char('$');
    return Run(QStringLiteral("xdotool"), lstArgs).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes the last id the search lists when several windows match, and an empty string when none
// does.
QString StationDriver::FirstWindow(const QString& strTitleRegex, qint64 iPid) const
{
    const QStringList lst = Windows(strTitleRegex, iPid);
    return lst.isEmpty() ? QString() : lst.last();
}

// --sync makes the tool return only once the window has the focus, so keys sent next go to that
// window.
bool StationDriver::Focus(const QString& strWindow) const
{
    bool bOk = false;
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), strWindow}, &bOk);
    return bOk;
}

// The keys go to whichever window has the focus, so Focus comes first. Modifiers that happen to be
// down are lifted for the stroke.
bool StationDriver::Key(const QString& strKeys) const
{
    bool bOk = false;
    Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys}, &bOk);
    return bOk;
}

bool StationDriver::Type(const QString& strText) const
{
    bool bOk = false;
    Run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), strText},
        &bOk);
    return bOk;
}

// Moves the pointer and presses the left button within one tool run. The repeat option has to
// stand before the button number, so that number is added last.
bool StationDriver::Click(int x, int y, bool bDouble) const
{
    bool bOk = false;
    QStringList lstArgs{QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click")};
    if (bDouble)
        lstArgs << QStringLiteral("--repeat") << QStringLiteral("2");
    lstArgs << QStringLiteral("1");
    Run(QStringLiteral("xdotool"), lstArgs, &bOk);
    return bOk;
}

// Adds the window's top left to the given place: (10, 20) in a window at (300, 200) clicks at
// (310, 220). A window without a valid geometry gets no click, and the result is false.
bool StationDriver::ClickIn(const QString& strWindow, int x, int y, bool bDouble) const
{
    const QRect rc = Geometry(strWindow);
    return rc.isValid() && Click(rc.x() + x, rc.y() + y, bDouble);
}

// The order of the lines does not matter: moving an edge keeps the size, and setting a size keeps
// the top left. When the tool prints nothing, the rectangle stays invalid, which ClickIn checks.
QRect StationDriver::Geometry(const QString& strWindow) const
{
    // "X=..", "Y=..", "WIDTH=..", "HEIGHT=.." lines.
    const QString strOut =
        Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), strWindow});
    QRect rc;
    for (const QString& strLine : strOut.split(QLatin1Char('\n'))) {
        const QString strKey = strLine.section(QLatin1Char('='), 0, 0);
        const int v = strLine.section(QLatin1Char('='), 1).toInt();
        if (strKey == QLatin1String("X"))
            rc.moveLeft(v);
        else if (strKey == QLatin1String("Y"))
            rc.moveTop(v);
        else if (strKey == QLatin1String("WIDTH"))
            rc.setWidth(v);
        else if (strKey == QLatin1String("HEIGHT"))
            rc.setHeight(v);
    }
    return rc;
}

QImage StationDriver::Screen() const
{
    const QString strFile = m_home.path() + QStringLiteral("/screen.png");
    // Without this, a failed capture would load the previous picture and pass for a current one.
    // With it, the failure shows as a null image. The file name is shared, so only one capture may
    // run at a time.
    QFile::remove(strFile);
    Run(QStringLiteral("import"),
        {QStringLiteral("-display"), m_strDisplay, QStringLiteral("-window"), QStringLiteral("root"), strFile});
    return QImage(strFile);
}

QImage StationDriver::Shot(const QString& strName) const
{
    // The picture once the screen has stopped changing (a window just shown
    // or just gone may still be painting; a blinking text cursor does not
    // count), or the last look after 5 s.
    QImage image = Screen();
    const QDeadlineTimer deadline(5000);
    // On a 1280x1024 screen 0.0005 allows 163 of the 327680 sampled pixels to differ. A failed
    // capture compares as 1.0, so it keeps the loop going until the deadline.
    for (QImage next = Screen(); Difference(next, image) > 0.0005 && !deadline.hasExpired(); next = Screen())
        image = next;
    image.save(m_strShotFolder + QLatin1Char('/') + strName + QLatin1Char('-') + m_strScreen + QStringLiteral(".png"));
    return image;
}

// The share of sampled pixels that differ, from 0 to 1. Null pictures or different sizes count as
// wholly different, so a failed capture is not taken for a match.
double StationDriver::Difference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 iDiffer = 0;
    // Every second pixel of every second row is enough and costs a quarter of the work; 1280x1024
    // gives 640 x 512 samples. A change that falls wholly between the samples goes unnoticed.
    for (int r = 0; r < x.height(); r += 2) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); c += 2)
            iDiffer += p[c] != q[c];
    }
    return double(iDiffer) / (double(x.width() / 2) * double(x.height() / 2));
}

// Returns the middle of the box around all matching pixels, not their average. Matches at x 20 to
// 100 and y 60 to 75 give (60, 67), even if a letter of another colour covers that pixel. Two
// separate patches would give a point between them, so the area should hold only one.
QPoint StationDriver::FindColour(const QRect& area, QRgb colour) const
{
    const QImage screen = Screen().convertToFormat(QImage::Format_RGB32);
    const QRect rc = area.intersected(screen.rect());
    QRect found;
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        // The top byte is masked off, so a colour given without alpha, such as 0x3A60A0, still
        // matches.
        for (int x = rc.left(); x <= rc.right(); ++x)
            if ((p[x] & 0xFFFFFFu) == (colour & 0xFFFFFFu))
                found |= QRect(x, y, 1, 1);
    }
    return found.isNull() ? QPoint() : found.center();
}

// The caller keeps pLast between calls. A first call with a null picture returns false and only
// stores the look, so at least two calls are needed.
bool StationDriver::Painted(QImage* pLast) const
{
    const QImage now = Screen();
    const bool bSteady = !pLast->isNull() && Difference(now, *pLast) == 0.0;
    *pLast = now;
    // Most of an empty screen is one colour; a shown console covers it.
    return bSteady && Difference(now, m_empty) > 0.5;
}
