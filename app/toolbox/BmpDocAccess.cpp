/*
 * Casts the untyped pointer to CKvBmpDoc5 and asks for its width.
 */
#include "BmpDocAccess.h"

#include "CKvBmpDoc5.h"

int BmpDocImageWidth(void* pDoc)
{
    return pDoc ? static_cast<CKvBmpDoc5*>(pDoc)->GetImageWidth() : 0;
}
