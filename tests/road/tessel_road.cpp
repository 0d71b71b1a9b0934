// tessel_road: runs the station's print road headless, from chosen files to
// the print-job manager's order folders, and prints one JSON summary line.

#include "RoadDriver.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // No display needed: an offscreen screen unless the caller chose one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    tessel::road::RoadOptions options;
    QString strError;
    if (args.contains(QStringLiteral("--help"))) {
        out << tessel::road::RoadUsage() << '\n';
        return 0;
    }
    if (!tessel::road::ParseRoadArguments(args, &options, &strError)) {
        err << "tessel_road: " << strError << '\n' << tessel::road::RoadUsage() << '\n';
        return 1;
    }
    tessel::road::RoadSummary summary;
    const int iResult = tessel::road::RunRoad(options, &summary);
    out << summary.toJson() << '\n';
    out.flush();
    return iResult;
}
