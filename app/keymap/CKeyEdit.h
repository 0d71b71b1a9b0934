#ifndef CKEY_EDIT_H
#define CKEY_EDIT_H

// The field in which the operator assigns a key combination by pressing it.
// Typing never edits the text: each press is examined as a candidate key,
// refused with a warning when it is a bare digit or "." or when another
// holder of the editor's key group (or, for groups 1 and 3, of the other of
// the two) has it, and otherwise shown as its text and kept as the key
// value. The creators set and read the four fields directly. Also the home
// of the key texts: KeyToText and the names it uses.

#include <QHash>
#include <QLineEdit>
#include <QString>

#include <cstdint>

class CKeyEdit : public QLineEdit
{
public:
    CKeyEdit(int iKeyGroup, QWidget* parent);
    ~CKeyEdit() override;

    // Fills m_KeyNames with the named keys and F1 to F35, unless it holds
    // an entry already.
    static void InitKeyNames();
    // "Ctrl + ", "Alt + ", "Shift + " (in that order, as the bits say), then
    // the key's name, Qt's portable text for another special key, or the
    // key's own character. Meta, keypad and the two top bits leave no text.
    static QString KeyToText(int iKey);

    static QHash<int, QString> m_KeyNames;

    int m_iKeyGroup = 0;
    uint32_t m_uiKeyCode = 0;
    int m_iShareClass = 0;
    QString m_strActionName;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refuse(const QString& strText, const QString& strPlainText);
};

#endif
