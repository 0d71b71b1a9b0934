// The stand-in for the fuzzing engine in plain builds: runs every input file
// named on the command line (or every file of a named folder) once, so the
// targets keep building and the found cases stay fixed.
// "--make-seeds <folder>" writes the target's seed inputs instead.

#include "FuzzSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    if (argc == 3 && QByteArray(argv[1]) == "--make-seeds") {
        if (!FuzzMakeSeeds) {
            std::fprintf(stderr, "this target has no seed writer\n");
            return 2;
        }
        return FuzzMakeSeeds(QString::fromLocal8Bit(argv[2]));
    }
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1Char('-')))
            continue; // engine options are ignored here
        const QFileInfo info(arg);
        if (info.isDir()) {
            for (const QFileInfo& f : QDir(arg).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        } else {
            files << arg;
        }
    }
    for (const QString& file : files) {
        const QByteArray bytes = tessel::fuzz::ReadFile(file);
        std::fprintf(stderr, "running %s (%d bytes)\n", qPrintable(file), int(bytes.size()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    std::fprintf(stderr, "%d inputs run\n", int(files.size()));
    return 0;
}
