#ifndef RED_EYE_ENGINE_H
#define RED_EYE_ENGINE_H

// The image work of the red-eye plug-in: finds red pixels by their L*a*b*
// colour, joins them into 8-connected areas, keeps the largest and replaces
// its colour by a grey taken from the green channel, fading out towards the
// area's rim; inside one circle (accumulating a correction mask over a list
// of circles) or over a whole picture (a correction layer with alpha).
//
// Every segmentation works on arrays of its own call, with 32-bit labels, so
// engines of several plug-in objects may run at the same time and separate
// areas never merge. The stop flag is the only member written from another
// thread.

#include <atomic>
#include <cstdint>
#include <vector>

class RedEyeEngine
{
public:
    struct ImageDesc
    {
        int iWidth = 0;
        int iHeight = 0;
        int iRowBytes = 0;
        uint8_t* pBuffer = nullptr;
        int iPixels = 0;
        int iPixelBytes = 4;
        int iBlue = 0, iGreen = 1, iRed = 2, iAlpha = 3;
    };

    // The result of a segmentation: the chosen label (0 when nothing is red)
    // and its bounding box.
    struct Segmentation
    {
        int iLabels = 0;
        uint32_t lChosen = 0;
        int iLeft = 0, iTop = 0, iWidth = 0, iHeight = 0;
        std::vector<uint32_t> labels; // 0 background, lChosen the chosen area
    };

    RedEyeEngine();

    void BindSource(const uint8_t* pBuffer, int iWidth, int iHeight, int iRowBytes, int iPixelBytes);
    void BindDestination(uint8_t* pBuffer, int iWidth, int iHeight, int iRowBytes, int iPixelBytes);
    void SetDocument(const uint8_t aBytes[4]);
    void SetCircle(int cx, int cy, int r, int iApplyCount, int iColorMode);

    // 1 done (also when nothing red was found), 0 stopped.
    int RemoveRedEyeInCircle();
    int RemoveRedEyeInImage();

    void ClearMask();
    void Stop() { m_bStop.store(1); }

    // The segmentation of one picture; false when stopped.
    bool SegmentRedRegion(const uint8_t* pBuffer, int w, int h, int iRowBytes, int iPixelBytes,
                          Segmentation* pResult);

    // Colour conversions, exposed for tests.
    static void RGBtoLab(int R, int G, int B, float* L, float* a, float* b);
    static bool IsRed(int R, int G, int B);
    static void HSVtoRGBf(float H, float S, float V, int* r, int* g, int* b);
    static const int G1[128];
    static const int G2[128];

    // The correction mask (empty when none), for tests.
    const std::vector<float>& Mask() const { return m_mask; }

private:
    bool Stopped() const { return m_bStop.load(std::memory_order_relaxed) != 0; }

    ImageDesc m_src;
    ImageDesc m_dst;
    uint8_t m_aDoc[4];
    int m_cx = 0, m_cy = 0, m_r = 0, m_iApplyCount = 1, m_iColorMode = 0;
    std::vector<float> m_mask;
    int m_iMaskWidth = 0, m_iMaskHeight = 0;
    std::atomic<unsigned char> m_bStop;
};

#endif
