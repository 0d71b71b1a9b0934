#ifndef TESSEL_TEST_ROAD_PROGRAM_H
#define TESSEL_TEST_ROAD_PROGRAM_H

// The road driver as a program of its own, for the tests that kill it at a
// point of production and start it again, and the folder listing their
// checks use.

#include "TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace tessel::test {

// Runs tessel_road with these arguments; its last JSON summary line, or an
// empty object with *pbKilled set when it ended by SIGKILL. *pstrOutput gets
// everything it printed.
inline QJsonObject RunRoadProgram(const QStringList& lstArguments, bool* pbKilled, QString* pstrOutput)
{
    QProcess road;
    road.setProgram(BuiltProgramFolder() + "/tessel_road");
    road.setArguments(lstArguments);
    road.setProcessChannelMode(QProcess::MergedChannels);
    road.start();
    road.waitForFinished(180000);
    *pstrOutput = QString::fromUtf8(road.readAll());
    *pbKilled = road.exitStatus() == QProcess::CrashExit;
    const QStringList lines = pstrOutput->split('\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith('{'))
            return QJsonDocument::fromJson(it->toUtf8()).object();
    return {};
}

// The names in a folder, in name order, without "." and "..".
inline QStringList Names(const QString& strFolder, QDir::Filters filters, const QStringList& lstFilters = {})
{
    return QDir(strFolder).entryList(lstFilters, filters | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace tessel::test

#endif
