#ifndef CKV_PRINT_SPL5_H
#define CKV_PRINT_SPL5_H

// A small stand-in for the spooler plug-in of the printing side. The print
// agent only keeps a pointer to one of its objects and releases it through
// the plug-in contract; nothing in this system calls it otherwise.

#include "KvDllBase5.h"

class CKVPrintSpl5 : public CKvDllBase5
{
public:
    explicit CKVPrintSpl5(void* hDll);
    ~CKVPrintSpl5() override;
};

#endif
