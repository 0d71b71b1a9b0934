#ifndef VERPROBE_H
#define VERPROBE_H

// The version-information library: hands back the FileVersion text of a
// program file, for the about dialog. A program built by this project
// carries its version in a marked data block (see VersionBlock.cpp.in); the
// library finds the block in any file by its marker.
//
// Loaded at run time and bound by its plain name; callers use the pointer
// type below, which is the export's own declaration.

#include <cstdint>

extern "C" {
typedef bool (*GetApplicationVersionFunc)(const char16_t* fileName, char16_t* version, uint32_t* length);
}

// The marker of the version block: these 13 bytes ("KELV-VERINFO" and a zero),
// then a little-endian 16-bit count of translations, then per translation a
// 16-bit language, a 16-bit code page, a 16-bit character count n and n
// UTF-16 units of the FileVersion text.
#define KELV_VERINFO_MAGIC_SIZE 13

#endif
