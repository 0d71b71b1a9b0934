// The kiosk file server control: the console creates and starts the FTP
// upload server of the kiosk file server plug-in when kiosk connection is
// switched on, and stops and releases it when it goes. A server that does
// not come up (its port in use, a port below 1024 without the right, its
// folder missing) is told: a box on the console and a diagnosis row, each
// time a start fails; the plug-in is released then, so that the next start
// tries again.

#include "CKvFileServer5.h"
#include "CMainCtrlDialog.h"
#include "KVTool5.h"
#include "MessageSink.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

#include <utility>

namespace {

// The kiosk settings are kept in the back-end settings file of the older
// product's folder beside the station's own.
QString KioskSettingsFile()
{
    return tessel::DataHome() + QStringLiteral("/Kelv/Orrery2/N480BackendSet.xml");
}

QString ReadKioskSetting(const char* pszKey, const QString& strDefault)
{
    CKVTool5 tool;
    QString strValue;
    tool.ReadProfile(QStringLiteral("SystemInfo"), QString::fromLatin1(pszKey), strValue, strDefault,
                     KioskSettingsFile());
    return strValue;
}

// A decimal number; text that is not one counts as 0.
int DecimalOrZero(const QString& strText)
{
    bool bOk = false;
    const int iValue = strText.trimmed().toInt(&bOk, 10);
    return bOk ? iValue : 0;
}

// Why a server that did not start could not listen on its port, as far as
// a try of the same port tells: in use, not allowed, or neither (its folder
// missing, or the server library failing).
QString WhyNotListening(int iPort, const QString& strRoot)
{
    if (strRoot.isEmpty() || !QFileInfo(strRoot).isDir())
        return QStringLiteral("its folder %1 does not exist").arg(strRoot);
    if (iPort > 0 && iPort <= 65535) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::Any, quint16(iPort))) {
            if (probe.serverError() == QAbstractSocket::AddressInUseError)
                return QStringLiteral("the port is in use by another program");
            if (probe.serverError() == QAbstractSocket::SocketAccessError)
                return iPort < 1024 ? QStringLiteral("ports below 1024 need a right the station does not have")
                                    : QStringLiteral("the port may not be opened");
            return probe.errorString();
        }
    }
    return QStringLiteral("the file server library did not start it");
}

} // namespace

void CMainCtrlDialog::StartFileServer()
{
    // 1, 2
    if (m_pFileServer)
        return;
    if (DecimalOrZero(ReadKioskSetting("ConnectToZelvio", QStringLiteral("0"))) == 0) {
        StopFileServer();
        return;
    }
    // 3, 4
    CKVTool5 tool;
    m_pFileServer = static_cast<CKvFileServer5*>(
        tool.CreateRZ7Class(m_pConsoleData->strAppFolder + QStringLiteral("/CKvFileServer5")));
    if (!m_pFileServer) {
        tessel::ShowMessage(tessel::MessageKind::Warning, QStringLiteral("Error"),
                            QStringLiteral("Create CKvFileServer5() class failed"), this);
        return;
    }
    // 5, 6: with no root folder of its own the account's root is the
    // station's incoming folder, which the station watches for new orders.
    tagKvServerBackendSetting setting;
    setting.option0 = 1;
    setting.option1 = 0;
    setting.option2 = 0;
    setting.option3 = 0;
    setting.option4 = 1;
    setting.rootFolder = ReadKioskSetting("IncomeImgFolder", QString());
    if (setting.rootFolder.isEmpty())
        setting.rootFolder = m_pConsoleData->strIncomeFolder;
    setting.user = QStringLiteral("Kelv");
    setting.password = ReadKioskSetting("FtpPassword", QStringLiteral("9617"));
    setting.value1 = 10;
    setting.ftpPort = DecimalOrZero(ReadKioskSetting("FtpPortNum", QStringLiteral("21")));
    setting.value2 = 5;
    // The announcement record, from the same settings.
    m_broadcastInfo.udpPort = DecimalOrZero(ReadKioskSetting("BroadcastPort", QStringLiteral("45454")));
    m_broadcastInfo.ftpPort = setting.ftpPort;
    m_broadcastInfo.stationName = ReadKioskSetting("KioskName", QStringLiteral("Dezadir"));
    m_broadcastInfo.address = ReadKioskSetting("FtpBroadCastIP", QString());
    // 7, 8: the record goes when this returns; the plug-in keeps a copy.
    // No window handle: the server reports nothing through one here.
    m_pFileServer->StartFtpThread(nullptr, &setting);
    if (m_pFileServer->GetFtpStatue())
        return;
    // Kiosks cannot send orders: the operator is told, and the records say
    // when and why.
    const QString strNote =
        QStringLiteral("The kiosk file server cannot start on port %1 (%2): kiosks cannot send orders until it "
                       "does. Free the port or choose another one in the kiosk settings, then start the "
                       "station again.")
            .arg(setting.ftpPort)
            .arg(WhyNotListening(setting.ftpPort, setting.rootFolder));
    qWarning("%s", qPrintable(strNote));
    if (!m_pConsoleData->strDataFolder.isEmpty())
        InsertSystemDiagnosis(m_pConsoleData->strDataFolder, kSystemCodeFileServerNotStarted, strNote);
    StopFileServer();
    // The box stands over the console. While the console is still being
    // made (the station's start tries the server from the constructor) it
    // has no place on the screen yet, and a box shown then came up alone in
    // a corner before the station's window: it is told once the console
    // shows.
    if (isVisible())
        tessel::ShowMessage(tessel::MessageKind::Warning, QStringLiteral("Error"), strNote, this);
    else
        m_strServerNoteToTell = strNote;
}

void CMainCtrlDialog::TellServerNoteOnShow()
{
    if (m_strServerNoteToTell.isEmpty())
        return;
    // After the show has run its course, so that the box is placed over the
    // console as it stands on the screen.
    const QString strNote = std::exchange(m_strServerNoteToTell, QString());
    QMetaObject::invokeMethod(
        this,
        [this, strNote] { tessel::ShowMessage(tessel::MessageKind::Warning, QStringLiteral("Error"), strNote, this); },
        Qt::QueuedConnection);
}

void CMainCtrlDialog::StopFileServer()
{
    if (!m_pFileServer)
        return;
    if (m_pFileServer->GetIBStatue())
        m_pFileServer->StopIBThread();
    if (m_pFileServer->GetFtpStatue())
        m_pFileServer->StopFtpThread();
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&m_pFileServer);
    m_pFileServer = nullptr;
}
