#include "PromptLayer.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>

namespace tessel {

namespace {

PromptScript g_script;         // GUI thread only
PromptMenuScript g_menuScript; // GUI thread only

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

QAction* RunPopupMenu(QMenu* pMenu, const QPoint& ptGlobal)
{
    if (!pMenu)
        return nullptr;
    if (!g_menuScript)
        return pMenu->exec(ptGlobal);
    const PromptMenuScript script = g_menuScript;
    QAction* pAction = script(pMenu);
    if (pAction)
        pAction->trigger();
    return pAction;
}

void SetPromptMenuScript(PromptMenuScript script) { g_menuScript = std::move(script); }

ScopedPromptMenuScript::ScopedPromptMenuScript(PromptMenuScript script) : m_pCount(new int(0))
{
    int* pCount = m_pCount;
    SetPromptMenuScript([pCount, script](QMenu* pMenu) -> QAction* {
        ++*pCount;
        return script ? script(pMenu) : nullptr;
    });
}

ScopedPromptMenuScript::~ScopedPromptMenuScript()
{
    SetPromptMenuScript(PromptMenuScript());
    delete m_pCount;
}

} // namespace tessel
