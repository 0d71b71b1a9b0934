/*
 * Builds a QMessageBox from a request, runs it modally and turns the clicked button into a number.
 * The texts are copied and translated first, then up to two buttons are added. The box runs last,
 * and the answer comes from comparing the clicked button with the pointers kept when the buttons
 * were added.
 */
#include "SkinnedMessageBox.h"

#include "PromptLayer.h"
#include "TranslateLookups.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kDefaultButtonWidth = 65;
constexpr int kDefaultButtonHeight = 25;
constexpr int kPlacedBoxSize = 500;

// Returns null for an empty caption. If either size is below 1 both are dropped, so 80 by -1 gives
// 65 by 25.
QPushButton* AddSizedButton(QMessageBox& box, const QString& strCaption, int iWidth, int iHeight)
{
    if (strCaption.isEmpty())
        return nullptr;
    QPushButton* pButton = box.addButton(strCaption, QMessageBox::ActionRole);
    if (iWidth < 1 || iHeight < 1)
        pButton->setFixedSize(kDefaultButtonWidth, kDefaultButtonHeight);
    else
        pButton->setFixedSize(iWidth, iHeight);
    return pButton;
}

} // namespace

int ShowSkinnedMessageBox(const MINILAB_MESSAGE_BOX_INFO* pRequest)
{
    if (!pRequest)
        return -1;
    const MINILAB_MESSAGE_BOX_INFO& request = *pRequest;
    QString strTitle = request.title;
    QString strText = request.text;
    QString strButton1 = request.button1;
    QString strButton2 = request.button2;
    TranslateMessageTexts(request.language, request.programFolder, request.context, strTitle, strText, strButton1,
                          strButton2);
    // Done after the translation, so the lookup cannot replace this text.
    if (!request.plainText.isEmpty())
        strText = request.plainText;

    QMessageBox box(request.parent);
    box.setIcon(static_cast<QMessageBox::Icon>(request.icon));
    box.setWindowTitle(strTitle);
    box.setText(strText);
    QPushButton* pFirst = AddSizedButton(box, strButton1, request.button1Width, request.button1Height);
    QPushButton* pSecond = AddSizedButton(box, strButton2, request.button2Width, request.button2Height);

    QString strSheet;
    QFile file(QStringLiteral("Skins/MessageBox/common.qss"));
    // The path is relative to the current directory. If the file cannot be opened the sheet stays
    // empty and the box still appears.
    if (file.open(QIODevice::ReadOnly)) {
        strSheet = QString::fromLatin1(file.readAll());
        file.close();
    }
    box.setStyleSheet(strSheet);

    // The requested width and height only switch the placing on; their values do not size the box.
    if ((request.x != 0 || request.y != 0) && request.width > 0 && request.height > 0)
        box.setGeometry(request.x, request.y, kPlacedBoxSize, kPlacedBoxSize);

    tessel::RunModalDialog(&box);
    const QAbstractButton* pClicked = box.clickedButton();
    // The null test matters: a button that was not added is null too, and would otherwise match a
    // box closed without a click.
    if (pClicked && pClicked == pFirst)
        return 1;
    if (pClicked && pClicked == pSecond)
        return 0;
    return -1;
}
