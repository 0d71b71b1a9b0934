#ifndef KV_CMAPCOLORPROFILE_H
#define KV_CMAPCOLORPROFILE_H

// The colour-table mapper: converts RGB into cyan, magenta and yellow by
// tetrahedral interpolation in a 33 x 33 x 33 colour table read from a file
// in the folder the host sets, with per-channel curves before and after the
// lookup, a skin-tone step for three photo models, gray conversion for the
// black-only media, a second plane set for the double-panel media and edge
// fading on the card printers.
//
// Colour-table file: 35,937 nodes of 3 bytes (red index fastest, then green,
// then blue), a key byte and one more byte; 107,813 bytes whose sum modulo
// 256 is the complement of the key byte. Named
//   "/" <media prefix> <colour-mode code> [<version character>] <model code>
// inside the table folder.

#include <cstddef>
#include <cstdint>

class CMapColorProfile
{
public:
    static constexpr uint32_t kTableNodes = 33 * 33 * 33;
    static constexpr uint32_t kTableBytes = kTableNodes * 3 + 2; // 107,813
    static constexpr uint32_t kKeyOffset = kTableNodes * 3;      // 107,811
    static constexpr int kMaxVersion = 36;
    static constexpr size_t kPathSize = 512;

    CMapColorProfile();
    virtual ~CMapColorProfile();

    // --- settings and tables ---------------------------------------------
    void SetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode);
    // A null folder, or one of kPathSize characters or more, records error 3
    // and keeps the folder held.
    void CMSetTablePath(const char* TablePath);
    // The pieces of a table file name for colour mode Mode (remapped into
    // ColorMode first). False: this combination has no colour table.
    bool GetColorTableName(uint16_t Mode, char* slash, char* media, char* mode, char* model);
    // Low 16 bits: colour mode; high 16 bits: colour-table version. Loads the
    // matching table, falling back to older versions. True also when the
    // combination needs no table.
    bool SetColorMode(uint32_t Mode);
    // The first version from 0 whose file does not open; 0 when there is no
    // table for the combination; -1 when all of versions 0 to 36 open.
    int32_t GetMaxCTVersion(uint16_t Mode);
    void SetFadingLength(int32_t nFromTop, int32_t nFromBtn, int32_t nEffPxTop, int32_t nEffPxBot,
                         uint8_t StartValTop, uint8_t StartValBot);
    // Sum of Len bytes modulo 256 against the complement of KeyCode; a
    // mismatch records error 13.
    bool CheckSum(const uint8_t* pData, uint32_t Len, uint8_t KeyCode);
    // The key reserved for a colour mode's tables: the complement of the sum
    // of its colour-mode code, plus the model index on the card printers.
    // Tables are checked against the key byte they carry, not against this.
    static uint8_t GetKeyCode(uint16_t nColorMode, uint32_t nPrinterModel);
    // Names of the current model, colour mode and media code, into buffers
    // of at least 39, 27 and 29 bytes.
    void GetPrintModeType(char* pPrinter, char* pColorMode, char* pMediaType) const;

    // --- interpolation -----------------------------------------------------
    void InitInterpolatePara();
    void Interp33To256(uint8_t* DstRGB, const uint8_t* SrcRGB, const uint8_t* pTable) const;
    void Interp17To256(uint8_t* DstRGB, const uint8_t* SrcRGB, const uint8_t* pTable) const;

    // --- conversion --------------------------------------------------------
    bool Convert(const uint8_t* pOrgImage, uint8_t* pDstImage, unsigned long BytePerLine, unsigned long ImageWidth,
                 unsigned long ImageHeight, uint8_t DataMode);
    void CMConvertToGray(const uint8_t* pOrgImage, uint8_t* pDstImage, unsigned long BytePerLine,
                         unsigned long ImageWidth, unsigned long ImageHeight, uint8_t DataMode);
    // PixelStep: byte step of an interleaved pixel (3, or 4 after a gray
    // conversion of a 4-byte source).
    void DoSecondPlane(uint8_t* pDstImage, unsigned long ImageWidth, unsigned long ImageHeight,
                       unsigned long BytePerLine, bool IfInter, bool IfInv, bool IfColor,
                       unsigned long PixelStep = 3) const;
    void DoFadingImage(uint8_t* pDstImage, unsigned long ImageWidth, unsigned long ImageHeight,
                       unsigned long BytePerLine, bool IfInter, unsigned long LineToFront, unsigned long LineToEnd,
                       unsigned long EffPx_Top, unsigned long EffPx_Bot, uint8_t StartValTop,
                       uint8_t StartValBot) const;

    // --- curves ------------------------------------------------------------
    bool RGBCurve(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool RGBCurve_ForPT(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool RGBCurve_Invert(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool RGBCurve_Brisa(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool RGBCurve_R227(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool RGBCurve_R837(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool RGBCurve_Test(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool RGBCurve_Classic(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    // Reads "RGB_Curve.raw" from the diagnostics folder: 768 bytes, red,
    // green, blue curves compressed into 7 .. 254; identity without it.
    bool RGBCurve_Table(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB);
    bool ModifyRGBCurve(const uint8_t* pOrgImage, uint32_t BytePerLine, uint32_t ImageWidth, uint32_t ImageHeight,
                        uint8_t JmpP, uint8_t ShiftR, uint8_t ShiftG, uint8_t ShiftB, uint8_t* GamTblR,
                        uint8_t* GamTblG, uint8_t* GamTblB);

    // --- state -------------------------------------------------------------
    uint32_t m_ErrorCode;
    uint32_t PrinterModel;
    bool IfNon;
    bool IfMug;
    uint8_t PrintMediaType;
    uint8_t PrintUserMode;
    uint16_t ColorMode;
    uint16_t ColorTableVersion;
    char pPath[kPathSize];
    char pFileName[kPathSize];
    int32_t m_FadingTop;
    int32_t m_FadingBtn;
    int32_t m_Fading_EffPxTop;
    int32_t m_Fading_EffPxBot;
    uint8_t m_Fading_StartValTop;
    uint8_t m_Fading_StartValBot;
    uint32_t pTB1089[33];
    uint32_t pTB33[33];
    uint16_t pTB_256_8[9][256];
    bool m_bPT_Mode;
    uint8_t* m_pTable;

private:
    CMapColorProfile(const CMapColorProfile&) = delete;
    CMapColorProfile& operator=(const CMapColorProfile&) = delete;

    void ReleaseTable();
    // pFileName for the named pieces and a version; false when it does not fit.
    bool BuildFileName(const char* media, const char* mode, const char* model, int version);
    // pPath followed by pFileName into pFull (kPathSize); false when too long.
    bool FullPath(char* pFull) const;
    bool CanOpen() const;
};

#endif
