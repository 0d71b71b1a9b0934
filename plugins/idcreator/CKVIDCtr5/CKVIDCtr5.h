#ifndef KV_CKVIDCTR5_H
#define KV_CKVIDCTR5_H

// The host's contract with the ID-photo layout creator: the record that
// carries the start values in and the results of a save out, and the
// plug-in class. A host loads the library by file name, creates the object
// through CreateClassOnce, fills the record and calls ShowDlg (reached
// through the virtual table; the library exports nothing else). Built with
// Qt 6: the string fields are Qt 6's QString.

#include "KvDllBase5.h"

#include <QString>

#include <cstddef>

struct tagN480_IDCreator
{
    unsigned char bLanguage;      // in: language of the texts
    unsigned char boUsePrintArea; // in: non-zero: the paper is the printer's print area
    unsigned char bOrientation;   // in: 1 portrait paper, else landscape
    unsigned char bReserved1;
    unsigned char bLayoutType; // in: 0 the two sizes side by side, 1 one above the other
    unsigned char bOpenMode;   // in: 0 a new layout, 1 edit strIDFile
    unsigned char bReserved2;
    unsigned char bReserved3;
    unsigned char bPrinterType; // in, out
    unsigned char bPaperSize;   // in, out
    unsigned char bUnit;        // in, out: 0 millimetres, 1 inches
    QString strWorkingFolder;   // in: plug-ins and "Translate"; empty: the program folder
    QString strFolder;          // in: where a new layout is saved; empty: the program folder
    QString strIDFile;          // in: the layout edited in open mode 1
    QString strFileName;        // out
    QString strSizeMM;          // out
    QString strSizeInch;        // out
    QString strGroupLayout;     // out
    QString strID1Width;        // in, out: "0" or empty: not preset
    QString strID1Height;       // in, out
    QString strID2Width;        // in, out
    QString strID2Height;       // in, out
};

#if defined(__x86_64__)
static_assert(offsetof(tagN480_IDCreator, bUnit) == 10, "the record's bytes come first");
static_assert(offsetof(tagN480_IDCreator, strWorkingFolder) == 16, "the record's strings start at 16");
static_assert(sizeof(QString) == 24, "the record is built with Qt 6");
static_assert(sizeof(tagN480_IDCreator) == 280, "the record is 280 bytes");
#endif

class CKVIDCtr5 : public CKvDllBase5
{
public:
    explicit CKVIDCtr5(void* hDll);
    ~CKVIDCtr5() override;

    // Runs the ID layout dialog on the record; true only after a save.
    virtual bool ShowDlg(tagN480_IDCreator* pIDCreator);
};

#endif
