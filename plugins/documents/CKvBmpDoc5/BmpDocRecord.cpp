#include "CKvBmpDoc5.h"

#include <QFile>

int CKvBmpDoc5::Save(QFile* pFile, bool)
{
    return pFile ? -1 : -2;
}

int CKvBmpDoc5::Load(QFile* pFile, unsigned long, unsigned long)
{
    return pFile ? -1 : -2;
}
