#include "FuzzSupport.h"

#include "MessageSink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tessel::fuzz {

namespace {

std::unique_ptr<QTemporaryDir>& Dir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void SetDefault(const char* pName, const QByteArray& value)
{
    if (qEnvironmentVariableIsEmpty(pName))
        qputenv(pName, value);
}

} // namespace

void Initialise(int* argc, char*** argv)
{
    if (QCoreApplication::instance())
        return;
    Dir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessel-fuzz-XXXXXX"));
    const QString root = Dir()->path();
    QDir(root).mkpath(QStringLiteral("home/data"));
    QDir(root).mkpath(QStringLiteral("home/shared"));
    SetDefault("QT_QPA_PLATFORM", "offscreen");
    SetDefault("TESSEL_PROGRAM_DIR", TESSEL_FUZZ_BIN_DIR);
    // The station's places point into the run's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home/data")));
    qputenv("TESSEL_SHARED_DOCS", QFile::encodeName(root + QStringLiteral("/home/shared")));
    qputenv("TESSEL_DIAGNOSTICS", "0");
    // The engine's coverage counters live in the plug-in libraries.
    qputenv("TESSEL_TEST_KEEP_PLUGINS_LOADED", "1");
    static int s_argc = 1;
    static char s_name[] = "tessel-fuzz";
    static char* s_argv[] = {s_name, nullptr};
    (void)argc;
    (void)argv;
    new QApplication(s_argc, s_argv);
    // Message boxes are dropped; the recorder is published on the
    // application object, so the plug-ins' copies of the sink use it too.
    tessel::SetMessageRecorder([](MessageKind, const QString&, const QString&) {});
}

QString WorkPath(const QString& strName)
{
    return Dir() ? Dir()->filePath(strName) : QString();
}

QString WriteInput(const uint8_t* data, size_t size, const QString& strName)
{
    const QString path = WorkPath(strName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    if (size && f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

QString ProgramFolder()
{
    return QString::fromLocal8Bit(qgetenv("TESSEL_PROGRAM_DIR"));
}

bool WriteSeed(const QString& strFolder, const QString& strName, const QByteArray& bytes)
{
    QDir().mkpath(strFolder);
    QFile f(strFolder + QLatin1Char('/') + strName);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tessel::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    tessel::fuzz::Initialise(argc, argv);
    return 0;
}
