// A stand-in for the montage scene that answers every condition check with
// the verdict in TESSEL_TEST_SCENE_VERDICT (the real scene stores the
// condition as usual). Built as a library named like the scene, in a test
// working folder of its own.

#include "CKvMonScene5.h"

#include <cstdlib>

class VerdictScene : public CKvMonScene5
{
public:
    explicit VerdictScene(void* hDll) : CKvMonScene5(hDll) {}
    int AddReferenceCondition(unsigned char bType, unsigned char bCondition, unsigned char bUnit,
                              unsigned char bPriority, float fMaximum, float fMinimum) override
    {
        const int iReal = CKvMonScene5::AddReferenceCondition(bType, bCondition, bUnit, bPriority, fMaximum, fMinimum);
        const char* pszVerdict = std::getenv("TESSEL_TEST_SCENE_VERDICT");
        return pszVerdict && *pszVerdict ? std::atoi(pszVerdict) : iReal;
    }
};

KV_DECLARE_PLUGIN(VerdictScene)
