#ifndef SCENE_IO_FIXTURES_H
#define SCENE_IO_FIXTURES_H

// Plug-in objects for the whole-scene tests, made and released through the
// framework from the built program folder.

#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TestSupport.h"

inline QString Folder()
{
    return tessel::test::BuiltProgramFolder();
}

template <class T>
T* Create(const char* pName)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(Folder() + "/" + pName));
}

template <class T>
void Release(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

inline CKvMonScene5* NewScene(double dW, double dH, unsigned char bUnit = 0)
{
    CKvMonScene5* p = Create<CKvMonScene5>("CKvMonScene5");
    if (p) {
        p->SetWorkingFolder(Folder());
        if (dW > 0)
            p->InitialMont(300.0f, 0, dW, dH, bUnit, bUnit);
    }
    return p;
}

#endif
