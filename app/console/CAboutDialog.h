#ifndef CABOUT_DIALOG_H
#define CABOUT_DIALOG_H

// The about dialog: the product line with the station program's version,
// five operating instructions, a printing tip and the web address. It has
// no buttons; the operator closes it with the title bar or Escape.

#include <QDialog>
#include <QString>

struct MINILAB_DIALOG_INFO;
struct CAboutDialogForm;

class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    CAboutDialog(MINILAB_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f);
    ~CAboutDialog() override;

    QString Version() const { return m_strVersion; }

private:
    QString GetProgramVersion();

    CAboutDialogForm* m_pForm = nullptr;
    MINILAB_DIALOG_INFO* m_pInfo = nullptr;
    QString m_strVersion;
};

#endif
