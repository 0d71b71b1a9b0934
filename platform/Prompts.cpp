#include "Prompts.h"

#include <QMutex>
#include <QMutexLocker>

namespace tessel {

namespace {

QMutex& ScriptMutex()
{
    static QMutex mutex;
    return mutex;
}

PromptScript& Script()
{
    static PromptScript script;
    return script;
}

} // namespace

void SetPromptScript(PromptScript script)
{
    QMutexLocker locker(&ScriptMutex());
    Script() = std::move(script);
}

bool AnswerScriptedPrompt(const PromptRequest& request, int* piAnswer)
{
    PromptScript script;
    {
        QMutexLocker locker(&ScriptMutex());
        script = Script();
    }
    if (!script)
        return false;
    const int iAnswer = script(request);
    if (piAnswer)
        *piAnswer = iAnswer;
    return true;
}

ScopedPromptScript::ScopedPromptScript(PromptScript script)
{
    QMutexLocker locker(&ScriptMutex());
    m_previous = Script();
    Script() = std::move(script);
}

ScopedPromptScript::~ScopedPromptScript()
{
    QMutexLocker locker(&ScriptMutex());
    Script() = std::move(m_previous);
}

} // namespace tessel
