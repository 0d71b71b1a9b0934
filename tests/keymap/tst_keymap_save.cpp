// The key map's Ok when the settings file cannot take it: the station tells
// the operator, writes a system row where the records can still be written,
// and leaves "837MiniLab.xml" exactly as it was (never new values of some
// keys beside old ones of others); the accepted keys hold in the station.

#include "C837MiniLab.h"
#include "CKeyMapDialog.h"
#include "CMainCtrlDialog.h"
#include "FileSizeLimit.h"
#include "PromptLayer.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TestSupport.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <sys/mount.h>

#include <memory>

namespace {

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file bound read-only over itself while the object lives: no write,
// replace or rename reaches it, whoever runs the test.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString& strPath) : m_path(QFile::encodeName(strPath))
    {
        m_bBound = ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
        m_bReadOnly = m_bBound && ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                                          nullptr) == 0;
    }
    ~ReadOnlyFile()
    {
        if (m_bBound)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool isSet() const { return m_bReadOnly; }

private:
    QByteArray m_path;
    bool m_bBound = false;
    bool m_bReadOnly = false;
};

} // namespace

class TestKeyMapSave : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_places = std::make_unique<tessel::test::TemporaryPlaces>(); }
    void cleanup()
    {
        tessel::SetPromptScript(tessel::PromptScript());
        m_places.reset();
    }
    void failedSaveIsToldAndKeepsTheFile_data();
    void failedSaveIsToldAndKeepsTheFile();

private:
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
};

void TestKeyMapSave::failedSaveIsToldAndKeepsTheFile_data()
{
    QTest::addColumn<bool>("readOnly");
    // The settings file cannot be written at all.
    QTest::newRow("read-only settings file") << true;
    // The disk takes a little more, not the whole new file: key by key, the
    // first keys would get in and the rest not.
    QTest::newRow("disk nearly full") << false;
}

void TestKeyMapSave::failedSaveIsToldAndKeepsTheFile()
{
    QFETCH(bool, readOnly);
    C837MiniLab station(0, 0, QString());
    const QString strFile = station.StationSettingsFile();
    QVERIFY(QFile::exists(strFile));
    CMainCtrlDialog* pConsole = station.MainCtrlDialog();
    QVERIFY(pConsole);
    const QByteArray before = ReadAll(strFile);
    QVERIFY(!before.isEmpty());

    // The operator's new keys and function buttons, accepted with Ok.
    MINILAB_CONSOLE_INFO& info = station.ConsoleInfo();
    for (int i = 0; i <= 50; ++i)
        info.lKeyMap[i] = 0x04000041u + uint32_t(i);
    for (int n = 0; n < MINILAB_FUNCTION_BUTTONS; ++n) {
        info.pFunctionButtons[n].iIndex = n + 2;
        info.pFunctionButtons[n].strText = QStringLiteral("Operator's own caption %1").arg(n + 1);
    }
    QStringList lstTold;
    bool bAccepted = false;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        if (auto* pKeyMap = qobject_cast<CKeyMapDialog*>(pDialog)) {
            pKeyMap->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            bAccepted = true;
        } else if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            lstTold << pBox->text();
            pBox->buttons().first()->click();
        }
    });
    std::unique_ptr<ReadOnlyFile> pReadOnly;
    std::unique_ptr<tessel::test::FileSizeLimit> pLimit;
    if (readOnly) {
        pReadOnly = std::make_unique<ReadOnlyFile>(strFile);
        if (!pReadOnly->isSet())
            QSKIP("no read-only bind mount can be made here");
    } else {
        pLimit = std::make_unique<tessel::test::FileSizeLimit>(rlim_t(before.size() + 8));
        QVERIFY(pLimit->isSet());
    }
    pConsole->findChild<QPushButton*>(QStringLiteral("KeyMapButton"))->click();
    pLimit.reset();
    QVERIFY(bAccepted);

    // Told once; the file as it was; the keys hold in the station.
    QCOMPARE(lstTold.size(), 1);
    QVERIFY2(lstTold.first().contains(QStringLiteral("settings cannot be saved")), qPrintable(lstTold.first()));
    QCOMPARE(ReadAll(strFile), before);
    QCOMPARE(station.ConsoleInfo().lKeyMap[7], 0x04000048u);
    QCOMPARE(station.Setting().m_functionButton[3].strText, QStringLiteral("Operator's own caption 4"));
    if (readOnly) {
        const QStringList rows = tessel::test::QueryRows(station.DataFolder() + QStringLiteral("/Record.sqlite"),
                                                         QStringLiteral("SELECT SystemCodeId, Note FROM "
                                                                        "System_Diagnosis_Table"));
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().startsWith(QString::number(kSystemCodeSettingsNotSaved) + QLatin1Char('|')) &&
                     rows.first().contains(strFile),
                 qPrintable(rows.first()));
    }
    pReadOnly.reset();
}

QTEST_MAIN(TestKeyMapSave)
#include "tst_keymap_save.moc"
