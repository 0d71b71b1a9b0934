#ifndef TESSEL_MESSAGE_SINK_H
#define TESSEL_MESSAGE_SINK_H

// The one way components tell the operator about a failure in a message box.
// In the GUI thread the box is shown at once (modal, as the caller asked);
// from any other thread it is handed to the GUI thread and the caller goes
// on without waiting, since widgets must never be made off the GUI thread.
// Tests install a recorder: then nothing is shown and every message is kept.

#include <QString>
#include <functional>

class QWidget;

namespace tessel {

enum class MessageKind { About, Information, Warning, Critical };

void ShowMessage(MessageKind kind, const QString& strTitle, const QString& strText,
                 QWidget* pParent = nullptr);

// Shorthands for the boxes the components use.
inline void ShowError(const QString& strText) { ShowMessage(MessageKind::About, QStringLiteral("Error"), strText); }

using MessageRecorder = std::function<void(MessageKind, const QString& strTitle, const QString& strText)>;

// Installs (or, with an empty function, removes) the recorder. While one is
// installed it is called in the caller's thread, under a lock, for every
// message, and no box is shown.
void SetMessageRecorder(MessageRecorder recorder);

} // namespace tessel

#endif
