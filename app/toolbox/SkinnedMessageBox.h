#ifndef SKINNED_MESSAGE_BOX_H
#define SKINNED_MESSAGE_BOX_H

// A question or warning in the station's own look: translated texts, buttons
// of a fixed size, the style sheet "Skins/MessageBox/common.qss", and the
// answer as 1 (first button), 0 (second button) or -1 (no request, or the box
// ended without either button). The box runs through the prompt layer, so
// tests answer it by script.

#include <QString>

class QWidget;

struct MINILAB_MESSAGE_BOX_INFO
{
    unsigned char language = 1;
    int icon = 0; // a QMessageBox::Icon value
    QWidget* parent = nullptr;
    QString programFolder;
    QString context;
    QString title;
    QString text;
    QString plainText; // shown untranslated instead of text when not empty
    QString button1;   // empty: no first button
    int button1Width = -1;
    int button1Height = -1;
    QString button2; // empty: no second button
    int button2Width = -1;
    int button2Height = -1;
    int x = 0;
    int y = 0;
    int width = -1;
    int height = -1;
};

int ShowSkinnedMessageBox(const MINILAB_MESSAGE_BOX_INFO* pRequest);

#endif
