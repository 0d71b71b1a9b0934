#ifndef CTABLE_MAP_DOC_H
#define CTABLE_MAP_DOC_H

// The engine of CKVTBMap5: every lookup table, histogram and flag of the
// tone and colour adjustments, the fixed chain that folds them into one
// output table per channel, and the automatic corrections.

#include "CKVTBMap5.h"

#include <atomic>
#include <cstdint>

class QImage;

// Level 0 to 255 (128 no change) of a table-map block.
int TBMapLevel(const tagKVTBMAP_PARAM& param);

// Table builders (256 entries, values 0 to 255).
void TBMapIdentity(uint16_t* t);
void TBMapBrightness(uint16_t* t, int v);
void TBMapContrast(uint16_t* t, int v);
void TBMapGammaCurve(uint16_t* t, double e);
// Levels a ... b to p ... q with gamma g (g > 0); nothing when b < a.
void TBMapLevels(uint16_t* t, int a, int b, int p, int q, double g);
void TBMapFinal(uint16_t* t, int v);
// The gamma exponent of a level (map type 4).
double TBMapLevelExponent(int v);

class CMapTable
{
public:
    CMapTable();
    virtual ~CMapTable() {}

    int SetParam(unsigned char bType, void* pParam);
    int Apply(QImage* pSrc, QImage* pDst);
    void ResetAll();

    // The output table of a channel after composing the chain (for tests).
    bool Compose();
    const uint16_t* Output(int c) const { return m_out[c]; }

    std::atomic<bool> m_boStop{false};

    // Groups: allocated on first need, identity when allocated.
    bool m_boOutput = false;
    bool m_boTone = false;
    bool m_boLevels = false;
    bool m_boLum = false;
    bool m_boHist = false;

    uint16_t m_out[3][256];
    // tone
    uint16_t m_gamma[256], m_bright[256], m_contrast[256], m_chBright[3][256];
    // levels
    uint16_t m_master[256], m_equal[256], m_chLevels[3][256], m_common[256], m_final[256];
    // luminance
    float m_lum[3][256];
    // histograms: channels 0, 1, 2 and combined
    uint32_t m_hist[4][256];

    float m_fGamma = 1.0f;
    int m_iMono = 0;
    bool m_boLevelsApplied = false;
    bool m_boEqualise = false;
    bool m_boContrastApplied = false;

private:
    void NeedTone();
    void NeedLevels();
    void NeedLum();
    void NeedOutput();
    int AutoCorrect(tagAUTOCOLORRZ7_PARAM* pParam);
};

class CTableMapDoc
{
public:
    virtual ~CTableMapDoc() {}
    CMapTable m_table;
};

#endif
