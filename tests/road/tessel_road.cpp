// tessel_road: runs the station's print road headless, from chosen files to
// the print-job manager's order folders, and prints one JSON summary line.

#include "RoadDriver.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // No display needed: unless the caller chose a platform, an offscreen
    // screen of a station's 1280 x 1024 (the platform's own is too small for
    // the station's screen check).
    QTemporaryDir screenDir;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        QFile screen(screenDir.filePath(QStringLiteral("screen.json")));
        if (screen.open(QIODevice::WriteOnly))
            screen.write("{ \"screens\": [ { \"name\": \"Station\", \"x\": 0, \"y\": 0, \"width\": 1280, "
                         "\"height\": 1024, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n");
        screen.close();
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.fileName().toLocal8Bit());
    }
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
