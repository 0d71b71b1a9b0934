#ifndef CONSOLE_SEAMS_H
#define CONSOLE_SEAMS_H

// The console's commands open dialogs that come with their own classes:
// the load-file dialog of the import command and the key-map dialog. Each
// is reached through one function here, so the command itself does not
// change when the dialog's class takes its place.

#include "MinilabFileLoad.h"

#include <functional>

class QDialog;
class QWidget;
struct MINILAB_CONSOLE_INFO;

// Runs the load-file dialog over the request, with pParent as parent and the
// close-button hint as its only window flag, through the prompt layer;
// returns the dialog's last result (1 accepted). The dialog fills the
// request's out fields (the shown folder, the chosen files or else the shown
// folder, and the one printer choice) when the operator presses Ok. Then
// load, when given, takes the choice while the dialog waits hidden; when it
// answers true (the operator cancelled the load to choose again) the same
// dialog shows again, on its folder, in its view and with its picks, over
// the request with its choice emptied.
int RunLoadFileDialog(MINILAB_FILE_LOAD_INFO* pRequest, QWidget* pParent,
                      const std::function<bool()>& load = std::function<bool()>());

// The request a running load-file dialog was given; null for any other
// dialog. Answer scripts play the dialog through it.
MINILAB_FILE_LOAD_INFO* LoadFileRequestOf(QDialog* pDialog);

#endif
