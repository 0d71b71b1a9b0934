// Key texts before any key-map dialog has filled the name table: the
// conversion never fills it, so a key of ours is named as the toolkit names
// it (a special key never shows the character of its low bits) and a
// printable key as its character.

#include "CKeyEdit.h"

#include <QtTest>

class TestKeyMapUnfilled : public QObject
{
    Q_OBJECT

private slots:
    void namesNotFilledByConversion()
    {
        QVERIFY(CKeyEdit::m_KeyNames.isEmpty());
        QCOMPARE(CKeyEdit::KeyToText(0x01000030), QStringLiteral("F1")); // not "0", its low 16 bits
        QCOMPARE(CKeyEdit::KeyToText(0x04000000 | Qt::Key_Left), QStringLiteral("Ctrl + Left"));
        QCOMPARE(CKeyEdit::KeyToText(Qt::Key_Space), QStringLiteral(" "));
        QVERIFY(CKeyEdit::m_KeyNames.isEmpty());
        CKeyEdit::InitKeyNames();
        QCOMPARE(CKeyEdit::KeyToText(0x04000000 | Qt::Key_Left), QStringLiteral("Ctrl + left"));
        QCOMPARE(CKeyEdit::KeyToText(Qt::Key_Space), QStringLiteral("space"));
    }
};

QTEST_MAIN(TestKeyMapUnfilled)
#include "tst_keymap_unfilled.moc"
