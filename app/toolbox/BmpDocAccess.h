#ifndef TESSEL_BMP_DOC_ACCESS_H
#define TESSEL_BMP_DOC_ACCESS_H

// Reads of a layer's bitmap document for code that also sees the item
// record's effect ids (the bitmap document's header declares the same
// names).

// The document's image width; 0 for a null document.
int BmpDocImageWidth(void* pDoc);

#endif
