// Runs one business-day close in a process of its own, for the tests that
// stop a close part-way: "pass" runs the thread's first pass at 09:00 on
// 10 March 2010 (a missed roll-over of 08:00 with its export), "export"
// runs the start-up export run. With a fault point named, the process
// ends itself there with SIGKILL.
//
//   business_day_child <pass|export> <export folder> [fault point]

#include "CN480Thread.h"
#include "LogExportRun.h"
#include "LogFixture.h"
#include "RecordsClock.h"

#include <QCoreApplication>

#include <csignal>

using namespace tessel::pricing;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    static const QStringList kPoints = {"SystemLogFileInPlace",      "SystemLogFlagsCommit",
                                        "SystemLogFlagsCommitted",   "TransactionLogFileInPlace",
                                        "TransactionLogFlagsCommit", "TransactionLogFlagsCommitted",
                                        "FileRemoval",               "RecordPurgeCommit",
                                        "RollOverSettingsWritten"};
    if (args.size() > 3) {
        const int kill = kPoints.indexOf(args.at(3));
        if (kill < 0)
            return 2;
        SetExportFaultHook([kill](ExportFaultPoint p) {
            if (int(p) == kill)
                std::raise(SIGKILL);
            return true;
        });
    }
    tessel::records::ScopedClock clock([] { return tessel::test::logs::At("2010-03-10 09:00:00"); });
    MINILAB_LOG_EXPORT_INFO info = tessel::test::logs::Info(args.at(2));
    info.boEnableBusinessDay = true;
    info.iFileKeepPeriodDay = 180;
    info.iKeepPeriodDay = 180;
    CN480Thread thread(nullptr);
    thread.Setup(&info);
    if (args.at(1) == QLatin1String("pass"))
        thread.RunPass();
    else
        thread.ExportLogs();
    return 0;
}
