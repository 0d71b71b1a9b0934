#include "FuzzSupport.h"

#include "MessageSink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <unistd.h>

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

// In fork mode the engine shows, of a job that died, only its log lines
// holding "ERROR:"; a fatal Qt message or an uncaught exception ends the job
// with a plain abort, so their reasons are written in that form.
void LogMessage(QtMsgType type, const QMessageLogContext&, const QString& strText)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "==%d== ERROR: Qt fatal message: %s\n", int(getpid()), qPrintable(strText));
    else
        std::fprintf(stderr, "%s\n", qPrintable(strText));
    std::fflush(stderr);
}

[[noreturn]] void LogTerminate()
{
    const char* pWhat = "no exception";
    std::string text;
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            text = ex.what();
            pWhat = text.c_str();
        } catch (...) {
            pWhat = "an exception of an unknown type";
        }
    }
    std::fprintf(stderr, "==%d== ERROR: std::terminate: %s\n", int(getpid()), pWhat);
    std::fflush(stderr);
    std::abort();
}

} // namespace

void Initialise(int* argc, char*** argv)
{
    if (QCoreApplication::instance())
        return;
    qInstallMessageHandler(LogMessage);
    std::set_terminate(LogTerminate);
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
    return WriteInputTo(path, data, size) ? path : QString();
}

bool WriteInputTo(const QString& strPath, const uint8_t* data, size_t size)
{
    QDir().mkpath(strPath.left(strPath.lastIndexOf(QLatin1Char('/'))));
    QFile f(strPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return !size || f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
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
    if (FuzzWarmUp)
        FuzzWarmUp();
    return 0;
}
