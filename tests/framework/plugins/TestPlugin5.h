/*
 * Counts its own destruction in an integer the test lends, so a test can tell the last release
 * from an earlier one.
 */
#ifndef TEST_PLUGIN5_H
#define TEST_PLUGIN5_H

#include "KvDllBase5.h"

// A minimal plug-in class for the loader tests.
class CTestPlugin5 : public CKvDllBase5
{
public:
    explicit CTestPlugin5(void* hDll) : CKvDllBase5(hDll) {}
    ~CTestPlugin5() override
    {
        if (m_piDestroyed)
            ++*m_piDestroyed;
    }
    virtual int Value() { return 42; }
    virtual void SetDestroyCounter(int* piCounter) { m_piDestroyed = piCounter; }
    int Counter() const { return m_iCounter; }

private:
    // Borrowed, so the integer must outlive the object; null means no counting.
    int* m_piDestroyed = nullptr;
};

#endif
