#include "PromptLayer.h"

#include <QDialog>
#include <QPointer>

namespace tessel {

namespace {

PromptScript g_script; // GUI thread only

} // namespace

int RunModalDialog(QDialog* pDialog)
{
    if (!pDialog)
        return QDialog::Rejected;
    if (!g_script)
        return pDialog->exec();
    // The script may delete the dialog; the result is then a rejection.
    QPointer<QDialog> guard(pDialog);
    pDialog->setResult(QDialog::Rejected);
    pDialog->show();
    const PromptScript script = g_script;
    script(pDialog);
    if (!guard)
        return QDialog::Rejected;
    if (guard->isVisible())
        guard->done(QDialog::Rejected);
    return guard->result();
}

void SetPromptScript(PromptScript script) { g_script = std::move(script); }

ScopedPromptScript::ScopedPromptScript(PromptScript script) : m_pCount(new int(0))
{
    int* pCount = m_pCount;
    SetPromptScript([pCount, script](QDialog* pDialog) {
        ++*pCount;
        if (script)
            script(pDialog);
    });
}

ScopedPromptScript::~ScopedPromptScript()
{
    SetPromptScript(PromptScript());
    delete m_pCount;
}

} // namespace tessel
