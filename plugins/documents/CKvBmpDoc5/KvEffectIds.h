#ifndef KV_EFFECT_IDS_H
#define KV_EFFECT_IDS_H

// The effect identifiers that the bitmap document, the effect plug-ins and
// the station share: the index of each effect's parameter block.

// Effect identifiers: the index into the document's effect tables.
enum KV_IP_TYPE : unsigned char {
    IP_SHARPEN = 0,
    IP_OLD_EFFECT = 1,
    IP_BLACK_EFFECT = 2,
    IP_TINT_EFFECT = 3,
    IP_FISH_EYE_EFFECT = 4,
    IP_STYLE_EFFECT = 5,
    IP_SKIN_EFFECT = 6,
    IP_AUTO_COLOR = 7,
    IP_CONTRAST = 8,
    IP_BRIGHTNESS = 9,
    IP_CHANNEL_LEVEL_1 = 10,
    IP_CHANNEL_LEVEL_2 = 11,
    IP_CHANNEL_LEVEL_3 = 12,
    IP_SATURATION = 13,
    IP_LIGHT_ENHANCE = 14,
    IP_GAMMA = 15,
    IP_BACKGROUND_REMOVAL = 16,
    IP_FACE_SMOOTH = 17,
    IP_ID_BACKGROUND_BRIGHTNESS = 18,
    IP_ID_BACKGROUND_AUTOLEVEL = 19,
    IP_ID_BACKGROUND_REMOVAL = 20
};

#endif
