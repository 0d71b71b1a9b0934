#ifndef DISK_MAX_SIZE_H
#define DISK_MAX_SIZE_H

// The guard on a print request's picture files: whether the files of the
// work's printed pictures together exceed a disk allowance (in MiB). When
// they do, the operator is told to print fewer ("Exceed Disk Max Size!!")
// through the prompt layer and the answer is true. Passed-over pictures and
// pictures without a glossy copy of 4x6 to 8x12 count nothing. A missing
// parent, work or item list, and an allowance of 0 or less, give false
// without a box.

#include <QtGlobal>

class QWidget;
struct MINILAB_WORK_INFO;

bool CheckDiskMaxSize(QWidget* parent, MINILAB_WORK_INFO* work, qint64 limitMiB);

#endif
