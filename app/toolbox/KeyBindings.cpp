#include "KeyBindings.h"

#include "MinilabSetting.h"

const uint32_t DefaultKeyTable[KEY_BINDING_COUNT] = {
    0x01000030, // 0 Open File: F1
    0x0400004E, // 1 Add Picture: Ctrl+N
    0x04000046, // 2 Search Picture: Ctrl+F
    0x0400004D, // 3 Main Dialog: Ctrl+M
    0x04000044, // 4 Close: Ctrl+D
    0x04000050, // 5 Send to Quenda: Ctrl+P
    0x04000045, // 6 Edit Photo: Ctrl+E
    0x01000016, // 7 Pre Page: Page Up
    0x01000017, // 8 Next Page: Page Down
    0x01000013, // 9 Up Image: Up
    0x01000015, // 10 Down Image: Down
    0x01000012, // 11 Left Image: Left
    0x01000014, // 12 Right Image: Right
    0x01000034, // 13 Y: F5
    0x01000035, // 14 M: F6
    0x01000036, // 15 C: F7
    0x01000037, // 16 D: F8
    0x2000002B, // 17 Add Copies 1: keypad +
    0x2000002D, // 18 Dec Copies 1: keypad -
    0x01000039, // 19 Add YMCD 4: F10
    0x01000038, // 20 Dec YMCD 4: F9
    0x04000053, // 21 Change View: Ctrl+S
    0x04000052, // 22 Red Eye: Ctrl+R
    0x05000013, // 23 Red Eye Up: Ctrl+Up
    0x05000015, // 24 Red Eye Down: Ctrl+Down
    0x05000012, // 25 Red Eye Left: Ctrl+Left
    0x05000014, // 26 Red Eye Right: Ctrl+Right
    0x04000049, // 27 Red Eye Zoom In: Ctrl+I
    0x0400004F, // 28 Red Eye Zoom Out: Ctrl+O
    0x0400005A, // 29 Restore Red Eye: Ctrl+Z
    0x04000044, // 30 Default Red Eye: Ctrl+D
    0x04000056, // 31 Apply Red Eye: Ctrl+V
    0x08000044, // 32 Default: Alt+D
    0x08000051, // 33 Sharpness: Alt+Q
    0x08000057, // 34 Saturation: Alt+W
    0x08000045, // 35 Brightness: Alt+E
    0x08000052, // 36 Contrast: Alt+R
    0x2000002B, // 37 Add Copies 1: keypad +
    0x2000002D, // 38 Dec Copies 1: keypad -
    0x01000034, // 39 Y: F5
    0x01000035, // 40 M: F6
    0x01000036, // 41 C: F7
    0x01000037, // 42 D: F8
    0x01000013, // 43 Move Photo Up: Up
    0x01000015, // 44 Move Photo Down: Down
    0x05000030, // 45 Switch Tab: Ctrl+F1
    0x01000039, // 46 Add YMCD 4: F10
    0x01000038, // 47 Dec YMCD 4: F9
    0x08000041, // 48 Auto Color: Alt+A
    0x08000046, // 49 Finish: Alt+F
    0x08000043, // 50 Cancel Edit: Alt+C
};

const char* KeyBindingName(int index)
{
    static const char* const names[KEY_BINDING_COUNT] = {
        "Open File",       "Add Picture",     "Search Picture",   "Main Dialog",     "Close",
        "Send to Quenda",  "Edit Photo",      "Pre Page",         "Next Page",       "Up Image",
        "Down Image",      "Left Image",      "Right Image",      "Y",               "M",
        "C",               "D",               "Add Copies 1",     "Dec Copies 1",    "Add YMCD 4",
        "Dec YMCD 4",      "Change View",     "Red Eye",          "Red Eye Up",      "Red Eye Down",
        "Red Eye Left",    "Red Eye Right",   "Red Eye Zoom In",  "Red Eye Zoom Out", "Restore Red Eye",
        "Default Red Eye", "Apply Red Eye",   "Default",          "Sharpness",       "Saturation",
        "Brightness",      "Contrast",        "Add Copies 1",     "Dec Copies 1",    "Y",
        "M",               "C",               "D",                "Move Photo Up",   "Move Photo Down",
        "Switch Tab",      "Add YMCD 4",      "Dec YMCD 4",       "Auto Color",      "Finish",
        "Cancel Edit"};
    return index >= 0 && index < KEY_BINDING_COUNT ? names[index] : "";
}

uint32_t DefaultKeyBinding(int index)
{
    return index >= 0 && index < KEY_BINDING_COUNT ? DefaultKeyTable[index] : 0;
}

int KeyBindingShareClass(int index)
{
    switch (index) {
    case 23: // Red Eye Up
    case 43: // Move Photo Up
        return 1;
    case 24: // Red Eye Down
    case 44: // Move Photo Down
        return 2;
    case 25: // Red Eye Left
        return 3;
    case 26: // Red Eye Right
        return 4;
    case 27: // Red Eye Zoom In
        return 5;
    case 28: // Red Eye Zoom Out
        return 6;
    default:
        return 0;
    }
}

int KeyBindingGroup(int index)
{
    if (index == 0)
        return 2;
    if (index >= 1 && index <= 20)
        return 3;
    if (index >= 21 && index < KEY_BINDING_COUNT)
        return 4;
    return 0;
}

bool KeyBindingMatches(uint32_t modifiers, uint32_t key, int index, uint32_t* userTable)
{
    if (index < 0 || index >= KEY_BINDING_COUNT)
        return false;
    uint32_t code = userTable ? userTable[index] : 0;
    if (code == 0) {
        code = DefaultKeyTable[index];
        if (userTable)
            userTable[index] = code;
    }
    return (code & KEY_MODIFIER_MASK) == modifiers && (code & KEY_CODE_MASK) == key;
}

MINILAB_FUNCTION_BUTTON_INFO* FindFunctionButtonByKey(uint32_t a, uint32_t b, MINILAB_FUNCTION_BUTTON_INFO* buttons)
{
    if (!buttons)
        return nullptr;
    const uint32_t wanted = a & b;
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        if (buttons[i].uiKeyMap == wanted)
            return &buttons[i];
    }
    return nullptr;
}
