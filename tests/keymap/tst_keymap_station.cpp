// The key map inside the constructed station: the console's "Shortcuts"
// opens the real dialog, a key pressed into the tree and a function button
// changed there reach the console's record on Ok, are saved in
// "837MiniLab.xml" at once and when the station ends, and a new station
// loads them back.

#include "C837MiniLab.h"
#include "CKeyEdit.h"
#include "CKeyMapDialog.h"
#include "CMainCtrlDialog.h"
#include "KVTool5.h"
#include "PromptLayer.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

class TestKeyMapStation : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_places = std::make_unique<tessel::test::TemporaryPlaces>(); }
    void cleanup()
    {
        tessel::SetPromptScript(tessel::PromptScript());
        m_places.reset();
    }
    void roundTrip();

private:
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
};

void TestKeyMapStation::roundTrip()
{
    tessel::test::MessageRecorderScope messages;
    QString strFile;
    MINILAB_FUNCTION_BUTTON_INFO edited[MINILAB_FUNCTION_BUTTONS];
    uint32_t keys[MINILAB_KEYMAP_SIZE] = {};
    {
        C837MiniLab station(0, 0, QString());
        strFile = station.StationSettingsFile();
        CMainCtrlDialog* pConsole = station.MainCtrlDialog();
        QVERIFY(pConsole);
        bool bPlayed = false;
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            auto* pKeyMap = qobject_cast<CKeyMapDialog*>(pDialog);
            if (!pKeyMap)
                return;
            auto* pTree = pKeyMap->findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
            QTreeWidgetItem* pOpen = pTree->topLevelItem(0)->child(0);
            pTree->setCurrentItem(pOpen, 1);
            pTree->editItem(pOpen, 1);
            QPointer<CKeyEdit> pEdit = pTree->findChild<CKeyEdit*>();
            QVERIFY(pEdit);
            QTest::keyClick(pEdit.data(), Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(pEdit.data(), Qt::Key_Return);
            QTRY_COMPARE(pOpen->data(1, Qt::UserRole).toUInt(), 0x0400004Fu);
            QCOMPARE(pOpen->text(1), QStringLiteral("Ctrl + O"));
            auto* pCombo = pKeyMap->findChild<QComboBox*>(QStringLiteral("Function2ComboBox"));
            pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("C -1")));
            pKeyMap->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            bPlayed = true;
        });
        pConsole->findChild<QPushButton*>(QStringLiteral("KeyMapButton"))->click();
        QVERIFY(bPlayed);
        const MINILAB_CONSOLE_INFO& info = station.ConsoleInfo();
        QCOMPARE(info.lKeyMap[0], 0x0400004Fu);
        QCOMPARE(station.Setting().m_functionButton[1].iIndex, 29);
        QCOMPARE(station.Setting().m_functionButton[1].strText, QStringLiteral("C -1"));
        std::copy(std::begin(info.lKeyMap), std::end(info.lKeyMap), std::begin(keys));
        std::copy(std::begin(station.Setting().m_functionButton), std::end(station.Setting().m_functionButton),
                  std::begin(edited));
        // Ok wrote both at once: a station that never ends normally keeps
        // them.
        CKVTool5 tool;
        QString strKeys, strText;
        tool.ReadProfile(QStringLiteral("Setting"), QStringLiteral("KeyMap"), strKeys, QString(), strFile);
        QVERIFY2(strKeys.startsWith(QStringLiteral("67108943,")), qPrintable(strKeys.left(40)));
        tool.ReadProfile(QStringLiteral("FunctionButton"), QStringLiteral("F2Text"), strText, QString(), strFile);
        QCOMPARE(strText, QStringLiteral("C -1"));
    }
    // The station's end wrote them with its settings as well.
    CKVTool5 tool;
    QString strKeys;
    tool.ReadProfile(QStringLiteral("Setting"), QStringLiteral("KeyMap"), strKeys, QString(), strFile);
    QVERIFY2(strKeys.startsWith(QStringLiteral("67108943,")), qPrintable(strKeys.left(40)));
    QString strText;
    tool.ReadProfile(QStringLiteral("FunctionButton"), QStringLiteral("F2Text"), strText, QString(), strFile);
    QCOMPARE(strText, QStringLiteral("C -1"));
    {
        C837MiniLab station(0, 0, QString());
        for (int i = 0; i < MINILAB_KEYMAP_SIZE; ++i)
            QCOMPARE(station.Setting().m_uiKeyMap[i], keys[i]);
        for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
            const MINILAB_FUNCTION_BUTTON_INFO& b = station.Setting().m_functionButton[i];
            QCOMPARE(b.iIndex, edited[i].iIndex);
            QCOMPARE(b.strText, edited[i].strText);
            QCOMPARE(b.uiKeyMap, edited[i].uiKeyMap);
            QCOMPARE(b.boQuickKey, edited[i].boQuickKey);
        }
    }
}

QTEST_MAIN(TestKeyMapStation)
#include "tst_keymap_station.moc"
