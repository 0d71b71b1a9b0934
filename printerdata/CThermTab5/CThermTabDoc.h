#ifndef CTHERM_TAB_DOC_H
#define CTHERM_TAB_DOC_H

// The heat-table document: one engine, every operation forwarded unchanged.

#include "CHeatTable.h"

class CThermTabDoc
{
public:
    CThermTabDoc() = default;
    virtual ~CThermTabDoc() = default;

    CHeatTable& engine() { return m_heatTable; }

private:
    CHeatTable m_heatTable;
};

#endif
