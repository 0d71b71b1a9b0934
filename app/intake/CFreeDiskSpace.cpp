/*
 * Passes sizing and counting of orders to the backup books and turns the count's result into a yes
 * or no for the move.
 */
#include "CFreeDiskSpace.h"

#include "BackupBooks.h"

CFreeDiskSpace::CFreeDiskSpace(QObject* parent) : QObject(parent), m_pMaxDiskSpace(nullptr) {}

CFreeDiskSpace::~CFreeDiskSpace() = default;

int64_t CFreeDiskSpace::GetFolderSize(QString strXmlFile, QString strFolder)
{
    return tessel::intake::OrderBytes(strXmlFile, strFolder);
}

bool CFreeDiskSpace::UpdateDiskSpace(QString strXmlFile, QString strMoveToFolder, QString strProcessFolder)
{
    // A quota pointer not set yet acts like a quota of 0: the order passes uncounted.
    if (!m_pMaxDiskSpace || *m_pMaxDiskSpace == 0)
        return true;
    const tessel::intake::BackupCount count =
        tessel::intake::CountBackupOrder(strXmlFile, strMoveToFolder, strProcessFolder, *m_pMaxDiskSpace);
    // Any other result permits the move, including values added to BackupCount later.
    return count != tessel::intake::BackupCount::Refused && count != tessel::intake::BackupCount::Stopped;
}
