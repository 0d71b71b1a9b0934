#include "PromptLayer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QVariant>

namespace tessel {

namespace {

PromptScript g_script;         // GUI thread only
PromptMenuScript g_menuScript; // GUI thread only

// Every plug-in library carries its own copy of this file, so a script
// installed by a program is also published on the application object: the
// copies inside plug-ins run their dialogs through it.
using PublishedRun = int (*)(QDialog*);
const char* const kScriptProperty = "_tessel_prompt_script";

int RunWithScript(const PromptScript& script, QDialog* pDialog)
{
    // The script may delete the dialog; the result is then a rejection.
    QPointer<QDialog> guard(pDialog);
    pDialog->setResult(QDialog::Rejected);
    pDialog->show();
    script(pDialog);
    if (!guard)
        return QDialog::Rejected;
    if (guard->isVisible())
        guard->done(QDialog::Rejected);
    return guard->result();
}

int RunWithOwnScript(QDialog* pDialog)
{
    const PromptScript script = g_script;
    if (!script)
        return pDialog->exec();
    return RunWithScript(script, pDialog);
}

PublishedRun PublishedScript()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    const quintptr p = app->property(kScriptProperty).value<quintptr>();
    PublishedRun run = reinterpret_cast<PublishedRun>(p);
    return run == &RunWithOwnScript ? nullptr : run;
}

} // namespace

int RunModalDialog(QDialog* pDialog)
{
    if (!pDialog)
        return QDialog::Rejected;
    if (g_script)
        return RunWithScript(g_script, pDialog);
    if (PublishedRun run = PublishedScript())
        return run(pDialog);
    return pDialog->exec();
}

void SetPromptScript(PromptScript script)
{
    const bool boInstall = static_cast<bool>(script);
    g_script = std::move(script);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const PublishedRun run = &RunWithOwnScript;
        app->setProperty(kScriptProperty,
                         QVariant::fromValue<quintptr>(boInstall ? reinterpret_cast<quintptr>(run) : 0));
    }
}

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
