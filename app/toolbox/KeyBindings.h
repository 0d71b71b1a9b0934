#ifndef KEY_BINDINGS_H
#define KEY_BINDINGS_H

// Keyboard shortcuts of the station. Every action has a fixed index: 0 the
// console ("Main Dialog"), 1 to 20 the work dialog ("Photo preview Mode"),
// 21 to 50 the single-image edit dialog ("Photo Editing Mode"). A key code
// is the toolkit's modifier bits (mask 0xFE000000: Shift 0x02000000, Ctrl
// 0x04000000, Alt 0x08000000, keypad 0x20000000) ORed with a key code (mask
// 0x01FFFFFF). In the user key table of the station settings 0 means that
// the action keeps its default.

#include <cstdint>

struct MINILAB_FUNCTION_BUTTON_INFO;

constexpr int KEY_BINDING_COUNT = 51;
constexpr uint32_t KEY_MODIFIER_MASK = 0xFE000000u;
constexpr uint32_t KEY_CODE_MASK = 0x01FFFFFFu;

// The default key codes, index 0 to 50.
extern const uint32_t DefaultKeyTable[KEY_BINDING_COUNT];

// The action names the key-map dialog shows, index 0 to 50.
const char* KeyBindingName(int index);

// The default key of an action; 0 for an index outside 0 to 50.
uint32_t DefaultKeyBinding(int index);

// The share class of an action: two actions of one key group with the same
// non-zero class may hold the same key (the red-eye moves and zooms with the
// photo moves of the edit dialog); 0 shares with nobody, also outside 0 to 50.
int KeyBindingShareClass(int index);

// The key group of an action: 2 the console (0), 3 the work dialog (1 to
// 20), 4 the edit dialog (21 to 50); 0 outside 0 to 50. Group 1 holds the
// function buttons' quick keys.
int KeyBindingGroup(int index);

// Whether a key event (its modifiers and key, as the event gives them)
// triggers action index. An unassigned (0) entry of the user table takes the
// default, which is stored into the table. The modifiers must be equal, not
// merely included. An index outside 0 to 50 matches nothing and touches no
// entry; without a table the default is used.
bool KeyBindingMatches(uint32_t modifiers, uint32_t key, int index, uint32_t* userTable);

// The first of the nine function buttons whose key code equals a AND b;
// null for null buttons or no match.
MINILAB_FUNCTION_BUTTON_INFO* FindFunctionButtonByKey(uint32_t a, uint32_t b, MINILAB_FUNCTION_BUTTON_INFO* buttons);

#endif
