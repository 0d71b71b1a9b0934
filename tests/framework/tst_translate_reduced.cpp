// The reduced framework of the translation editor and the ID-photo layout
// creator: languages 1 to 19, no tool tips, no scale, and a profile that
// cannot be opened leaves the caller's document alone.
#include "KVTool5.h"
#include "translate_fixture.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestTranslateReduced : public QObject
{
    Q_OBJECT

private slots:
    void suffixes();
    void noToolTipsNoScale();
    void unreadableProfileKeepsDocument();
};

void TestTranslateReduced::suffixes()
{
    CKVTool5 tool;
    QCOMPARE(tool.GetMultiApendString(19), QStringLiteral("_ind"));
    // 22 and 99 do have suffixes in the full framework, so they show that this one stops at 19.
    for (int id : {0, 20, 21, 22, 99, 200})
        QCOMPARE(tool.GetMultiApendString(static_cast<unsigned char>(id)), QString());
}

void TestTranslateReduced::noToolTipsNoScale()
{
    QTemporaryDir dir;
    QVERIFY(WriteTranslationFile(dir.path() + QStringLiteral("/T_ger.xml")));
    CKVTool5 tool;
    QDomDocument doc;
    QVERIFY(tool.InitialTranslateDate(2, dir.path(), QStringLiteral("T"), &doc));
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Open"), &window);
    button->setToolTip(QStringLiteral("Tip"));
    // The call passes no scale, so the entry's size 13 reaches the button unchanged.
    QVERIFY(tool.TranslateAllItems(&doc, &window, QStringLiteral("CDlg"), QStringLiteral("Arial"), 12));
    QCOMPARE(button->text(), QStringLiteral("Oeffnen"));
    QCOMPARE(button->font().pixelSize(), 13);
    // The full framework turns this same tip into Tipp with the same section name; here the text
    // is translated and the tip stays as it was.
    QCOMPARE(button->toolTip(), QStringLiteral("Tip"));
}

void TestTranslateReduced::unreadableProfileKeepsDocument()
{
    QDomDocument doc;
    // Given content first, because an empty document could not show whether the failed read had
    // cleared it. The full framework does clear it in this case, so code shared by both must not
    // rely on either outcome.
    QVERIFY(doc.setContent(QStringLiteral("<Kelv><x/></Kelv>")));
    QVERIFY(!CKVTool5().InitialReadProfile(&doc, QStringLiteral("/nonexistent/file.xml")));
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("Kelv"));
}

QTEST_MAIN(TestTranslateReduced)
#include "tst_translate_reduced.moc"
