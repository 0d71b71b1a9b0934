#ifndef KV_ID_PHOTO_RECORDS_H
#define KV_ID_PHOTO_RECORDS_H

// The ID-photo records shared by the scene, the view, the main program, the
// auto-fit plug-in and the face detector. Coordinates are pixels of the
// examined image, y growing downward.

#include <cstdint>

typedef struct tagKV_Point
{
    float x;
    float y;
} KV_Point;

typedef struct tagKV_Rect
{
    float fWidth;
    float fHeight;
    float fLeft;
    float fTop;
    float fRight;
    float fDown; // the bottom
} KV_Rect;

typedef struct tagKV_FaceCoord
{
    tagKV_Rect Face;
    tagKV_Point LeftEye;
    tagKV_Point RightEye;
    tagKV_Point ForeHead;
    tagKV_Point Jaw;
    int32_t lFaceArea;
    tagKV_Point MiddleFace;
    tagKV_Point Crown;
} KV_FaceCoord;

typedef struct tagKV_Condition
{
    uint8_t bCond; // condition code, 0 = none
    int32_t lMin;  // allowed range in pixels of the finished photo,
    int32_t lMax;  // or in percent for the face-area ratio
    uint8_t reserve[3];
} KV_IDCondition;

typedef struct tagKV_RefLine
{
    tagKV_Point P1;
    tagKV_Point P2;
    uint8_t bLineType; // 1 relative or width condition, 2 absolute condition
    uint8_t bLineColor;
    uint8_t bLineStyle;
    uint8_t bConflict;
} KV_RefLine;

static_assert(sizeof(tagKV_Point) == 8, "tagKV_Point is 8 bytes");
static_assert(sizeof(tagKV_Rect) == 24, "tagKV_Rect is 24 bytes");
static_assert(sizeof(tagKV_FaceCoord) == 76, "tagKV_FaceCoord is 76 bytes");
static_assert(sizeof(tagKV_Condition) == 16, "tagKV_Condition is 16 bytes");
static_assert(sizeof(tagKV_RefLine) == 20, "tagKV_RefLine is 20 bytes");

#endif
