// The kiosk file server control: the console creates and starts the FTP
// upload server of the kiosk file server plug-in when kiosk connection is
// switched on, and stops and releases it when it goes.

#include "CKvFileServer5.h"
#include "CMainCtrlDialog.h"
#include "KVTool5.h"
#include "MessageSink.h"
#include "TesselPlaces.h"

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
