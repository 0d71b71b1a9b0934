#ifndef TESSEL_PROMPT_LAYER_H
#define TESSEL_PROMPT_LAYER_H

// Modal questions to the operator go through here. Normally the dialog runs
// its own modal loop (exec). Tests install an answer script instead: the
// dialog is shown without a modal loop, the script answers it (clicks a
// button, calls done, or leaves it), and the dialog's result is returned; a
// dialog the script leaves open is rejected. So no test ever waits on a box.
// GUI thread only.

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

namespace tessel {

using PromptScript = std::function<void(QDialog* pDialog)>;

// Runs the dialog modally (or through the installed script) and returns its
// result code.
int RunModalDialog(QDialog* pDialog);

// Installs (or, with an empty function, removes) the answer script.
void SetPromptScript(PromptScript script);

// Installs an answer script for its lifetime, and counts the prompts.
class ScopedPromptScript
{
public:
    explicit ScopedPromptScript(PromptScript script);
    ~ScopedPromptScript();
    ScopedPromptScript(const ScopedPromptScript&) = delete;
    ScopedPromptScript& operator=(const ScopedPromptScript&) = delete;
    int prompts() const { return *m_pCount; }

private:
    int* m_pCount;
};

// Context menus the same way: without a menu script the menu runs at the
// position (exec); with one nothing is shown, the script picks an action (or
// null), the action is triggered as a real choice would (a checkable one
// toggles and emits triggered(bool)) and returned.
using PromptMenuScript = std::function<QAction*(QMenu* pMenu)>;

QAction* RunPopupMenu(QMenu* pMenu, const QPoint& ptGlobal);

// Installs (or, with an empty function, removes) the menu script.
void SetPromptMenuScript(PromptMenuScript script);

// Installs a menu script for its lifetime, and counts the menus answered.
class ScopedPromptMenuScript
{
public:
    explicit ScopedPromptMenuScript(PromptMenuScript script);
    ~ScopedPromptMenuScript();
    ScopedPromptMenuScript(const ScopedPromptMenuScript&) = delete;
    ScopedPromptMenuScript& operator=(const ScopedPromptMenuScript&) = delete;
    int menus() const { return *m_pCount; }

private:
    int* m_pCount;
};

} // namespace tessel

#endif
