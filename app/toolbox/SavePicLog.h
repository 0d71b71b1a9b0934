#ifndef SAVE_PIC_LOG_H
#define SAVE_PIC_LOG_H

// The saved-picture log "savePicLog.xml": one small profile file in each
// picture folder of the saved-picture agent, holding the edit settings of
// one picture of a work under its picture key (BuildItemPath), so that the
// settings come back when the picture is loaded into a work again.
//
// Section "Key", key "Path": the picture key. The section named by the key
// holds, in this order in a new file: "OriginFilePath", "FileSize",
// "ImageRegion" (seven "cx,cy,w,h" joined with ";"), "ImageAngle" (seven
// numbers), "PrintCount" and "MattePrintCount" (seven counts joined with
// ","), "rc4x6" ... "rc6xN" ("x,y,w,h"), "szDownScale" ("0,0,w,h"), "iD",
// "iBrightness", "IP" (21 entries, "E" for an effect that is off),
// "RedEyeInfo" (circles "x,y,r,mode,count" joined with ";", only when the
// record has a red-eye array) and "RedEyeCount". Real numbers use the
// C locale's "%g" form.

#include <QString>

class CSavePicAgent;
struct MINILAB_WORK_INFO;

// Writes the log of item iIndex of a work from the item's own record.
// False (nothing written, strLogFile unchanged) without an agent, work or
// item list, for a kiosk work or for an index outside the list. True
// otherwise, also when nothing could be written: an item without a record
// of its own writes nothing, and an existing file that is not a profile
// stays as it is. strLogFile receives the log's path once it is known.
bool WriteSavePicLog(MINILAB_WORK_INFO* pWork, int iIndex, CSavePicAgent* pAgent, QString& strLogFile);

// Builds a new record for item iIndex from the log file and attaches it to
// the item (a record the item held before is released): placements,
// angles, crops, the reference size, the brightness pair, the effects and
// the red-eye circles; the copies come from the work's sizes (matte when
// the work prints matte). False, with nothing changed, without an agent,
// work or item list or for an index outside the list; true otherwise, also
// when the log names no picture and nothing is attached.
bool ReadSavePicLog(MINILAB_WORK_INFO* pWorkInfo, int iIndex, CSavePicAgent* pAgent, const QString& strLogFile);

#endif
