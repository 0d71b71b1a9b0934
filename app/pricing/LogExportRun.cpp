// The export run around its stages: cut-offs, the day's file names, the
// day's files themselves, and the fault points that tests use.

#include "LogExportRun.h"

#include "FileReplace.h"
#include "RecordsClock.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

namespace tessel::pricing {

namespace {

QDate CutOffDay(const QDate& day, unsigned char byUnit, unsigned char byDay)
{
    if (!day.isValid())
        return {};
    switch (byUnit) {
    case 1:
        return day.addDays(-1);
    case 2: {
        const int w = day.dayOfWeek();
        const int p = int(byDay);
        return w <= p ? day.addDays(p - 8 - w) : day.addDays(-(w - p + 1));
    }
    case 3: {
        const QDate exportDay(day.year(), day.month(), int(byDay));
        if (!exportDay.isValid())
            return {};
        QDate cut = exportDay.addDays(-1);
        if (day.day() <= int(byDay))
            cut = cut.addMonths(-1);
        return cut;
    }
    default:
        return {};
    }
}

QString SafeNamePart(const QString& strPart)
{
    QString out = strPart;
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return out;
}

QMutex& HookLock()
{
    static QMutex s_lock;
    return s_lock;
}

ExportFaultHook& Hook()
{
    static ExportFaultHook s_hook;
    return s_hook;
}

} // namespace

ExportCutOffs ComputeExportCutOffs(const QDate& today, unsigned char byUnit, unsigned char byDay,
                                   bool boEnableBusinessDay, const QDate& businessDay)
{
    ExportCutOffs cut;
    const QDate calendar = CutOffDay(today, byUnit, byDay);
    if (calendar.isValid())
        cut.calendar = LocalStamp::AtMidnight(calendar);
    if (boEnableBusinessDay) {
        const QDate business = CutOffDay(businessDay, byUnit, byDay);
        if (business.isValid())
            cut.business = LocalStamp::AtMidnight(business);
    }
    return cut;
}

ExportFileNames MakeExportFileNames(const QString& strExportFolder, const QString& strStoreName,
                                    const QString& strStoreCode, const QDate& runDate)
{
    ExportFileNames names;
    QString folder = strExportFolder;
    if (folder.isEmpty())
        folder = tessel::UserDataFolder() + QStringLiteral("/log");
    names.strFolder = folder;
    names.bFolderUsable = QDir::isAbsolutePath(folder);
    if (!names.bFolderUsable)
        return names;
    const QString tail = SafeNamePart(strStoreName) + SafeNamePart(strStoreCode) +
                         runDate.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
    names.strSystemLog = folder + QStringLiteral("/S-") + tail;
    names.strTransactionLog = folder + QStringLiteral("/T-") + tail;
    return names;
}

bool IsExportFileName(const QString& strName, QDate* pDate)
{
    static const QRegularExpression re(QStringLiteral("^[ST]-.*([0-9]{2})([0-9]{2})([0-9]{4})\\.txt$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(strName);
    if (!m.hasMatch())
        return false;
    if (pDate)
        *pDate = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return true;
}

ExportRunContext PrepareExportRun(const MINILAB_LOG_EXPORT_INFO& info, const QDate& businessDay,
                                  const QDateTime& runTime)
{
    ExportRunContext run;
    run.info = info;
    run.runTime = LocalStamp::FromDateTime(runTime);
    run.cutOffs = ComputeExportCutOffs(run.runTime.date, info.byExportPeriodUnit, info.byExportPeriodDay,
                                       info.boEnableBusinessDay, businessDay);
    run.files = MakeExportFileNames(info.strExportFolder, info.strStoreName, info.strStoreCode, run.runTime.date);
    run.strDataFolder = tessel::UserDataFolder();
    run.strProgramFolder = tessel::ProgramFolder();
    return run;
}

void RemoveLeftTemporaryFiles(const ExportFileNames& files)
{
    if (!files.bFolderUsable)
        return;
    QDir dir(files.strFolder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // "<export name>.XXXXXX", the save file's temporary name.
        const int dot = name.size() - 7;
        if (dot <= 0 || name.at(dot) != QLatin1Char('.'))
            continue;
        if (IsExportFileName(name.left(dot)))
            QFile::remove(dir.filePath(name));
    }
}

bool RunExport(const MINILAB_LOG_EXPORT_INFO& info, const QDate& businessDay,
               const std::function<bool()>& stopRequested)
{
    ExportRunContext run = PrepareExportRun(info, businessDay, tessel::records::CurrentDateTime());
    run.stopRequested = stopRequested;
    if (run.StopRequested())
        return false;
    if (run.files.bFolderUsable) {
        QDir().mkpath(run.files.strFolder);
        RemoveLeftTemporaryFiles(run.files);
    }
    ExportSystemLog(run);
    if (run.StopRequested())
        return false;
    ExportTransactionLog(run);
    if (run.StopRequested())
        return false;
    PurgeExportFiles(run);
    if (run.StopRequested())
        return false;
    PurgeRecords(run);
    return true;
}

bool AppendDayFile(const QString& strFile, const QByteArray& header, const QByteArray& lines, QByteArray* pOld,
                   bool* pExisted)
{
    QByteArray old;
    const bool bExisted = QFileInfo::exists(strFile);
    if (bExisted) {
        QFile f(strFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        old = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return false;
    }
    if (pOld)
        *pOld = old;
    if (pExisted)
        *pExisted = bExisted;
    // An empty file of the day (none of the station's) starts afresh.
    const QByteArray content = old.isEmpty() ? header + lines : old + lines;
    return ReplaceFileWhole(strFile, content);
}

bool ReplaceFileWhole(const QString& strFile, const QByteArray& content)
{
    QSaveFile f(strFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(content) != content.size()) {
        f.cancelWriting();
        return false;
    }
    return tessel::CommitWhole(f);
}

bool PutBackDayFile(const QString& strFile, const QByteArray& old, bool bExisted)
{
    if (!bExisted)
        return QFile::remove(strFile) || !QFileInfo::exists(strFile);
    return ReplaceFileWhole(strFile, old);
}

void SetExportFaultHook(ExportFaultHook hook)
{
    QMutexLocker lock(&HookLock());
    Hook() = std::move(hook);
}

bool PassExportFaultPoint(ExportFaultPoint point)
{
    ExportFaultHook hook;
    {
        QMutexLocker lock(&HookLock());
        hook = Hook();
    }
    return !hook || hook(point);
}

} // namespace tessel::pricing
