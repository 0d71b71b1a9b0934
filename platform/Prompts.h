#ifndef TESSEL_PROMPTS_H
#define TESSEL_PROMPTS_H

// Questions that the station puts to the operator in modal boxes (the
// warning about pictures that cannot be imported, the main window's
// messages). A run without a display or without an operator (the headless
// road driver, tests) installs a script that answers them: then no box is
// shown and the script's answer stands for the button the operator would
// have pressed. Without a script the caller shows its box as usual.

#include <QString>

#include <functional>

namespace tessel {

enum class PromptKind { Message, ImportWarning };

struct PromptRequest
{
    PromptKind kind = PromptKind::Message;
    QString strTitle;
    QString strText;
    bool bCancel = false; // the box offers a second ("Cancel") button
};

// The answer: 1 the first button ("Ok"), 0 the second ("Cancel"), -1
// neither (the box was closed).
using PromptScript = std::function<int(const PromptRequest& request)>;

// Installs the script, or removes it with an empty function.
void SetPromptScript(PromptScript script);
// When a script is installed: true, with its answer in *piAnswer.
bool AnswerScriptedPrompt(const PromptRequest& request, int* piAnswer);

// A script for the lifetime of the object; the previous one comes back.
class ScopedPromptScript
{
public:
    explicit ScopedPromptScript(PromptScript script);
    ~ScopedPromptScript();
    ScopedPromptScript(const ScopedPromptScript&) = delete;
    ScopedPromptScript& operator=(const ScopedPromptScript&) = delete;

private:
    PromptScript m_previous;
};

} // namespace tessel

#endif
