#ifndef ITEM_SAVE_PATHS_H
#define ITEM_SAVE_PATHS_H

// The picture key of an item (its file path with the frame template it is
// laid out in), under which the saved-picture log keeps its settings, and
// the clean-up of a work's logs when the work is closed.

#include <QString>

struct MINILAB_WORK_INFO;
class CSavePicAgent;

// The item's file path followed by a template suffix: with per-picture
// template ranges, the last four parts of the item's range template
// ("/%1_%2_%3_%4", only for a template of at least seven parts); else with
// a work template, its last five parts ("/%1_%2_%3_%4_%5", at least eight
// parts); else nothing. Backslashes count as "/" and empty parts are kept.
// Empty for a missing work or item list; an index outside the list gives
// the suffix alone. This is the one picture-key rule: every writer and
// reader of saved-picture logs uses it.
QString BuildItemPath(MINILAB_WORK_INFO* pWork, int iIndex);

// Drops the saved-picture log of every item of a work that did not come
// from a kiosk; nothing for a missing work, agent or item list.
void ClearWorkSavedPictures(MINILAB_WORK_INFO* pWork, CSavePicAgent* pAgent);

#endif
