// The load-file dialog's detail view read as an operator reads it, without
// a picture of the screen: every size, type and date fits its column, the
// name column takes the rest, and dates show in the locale's short form.
// CTest runs it on each station screen size (1024 x 768, 1680 x 1050,
// 1920 x 1080): the dialog must read the same on all of them.

#include "CKvFileDialog.h"
#include "CLoadFileDialog.h"
#include "PhotoFiles.h"
#include "PrinterTables.h"
#include "ShellNamespace.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace tessel::test;

class TestFileColumns : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QHash<QString, MINILAB_PRINTER_INFO> m_printers;
    QScopedPointer<tessel::LocalShellNamespace> m_pNamespace;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(tessel::ProgramFolder()));
        // Qt's file dialog keeps its column widths in the user's settings:
        // each run starts from none (the test's own home folder).
        QFile::remove(QDir::homePath() + QStringLiteral("/.config/QtProject.conf"));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        qInfo("screen %dx%d", screen.width(), screen.height());
        // A camera's folder: photos of a few hundred KiB and of many MiB, a
        // PNG, a sub-folder, one very large scan; all changed on one day.
        m_folder = m_dir.filePath("DCIM");
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/100CANON")));
        const QDateTime changed(QDate(2026, 12, 19), QTime(16, 24, 36));
        const QList<QPair<QString, qint64>> files = {{QStringLiteral("IMG_0001.jpg"), 298 * 1024 + 512},
                                                     {QStringLiteral("IMG_0002.jpeg"), 7 * 1024 * 1024 + 333},
                                                     {QStringLiteral("holiday.png"), 1234567},
                                                     {QStringLiteral("scan.tif"), qint64(123) * 1024 * 1024 * 1024}};
        for (const auto& file : files) {
            QFile f(m_folder + QLatin1Char('/') + file.first);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(EncodeJpeg(MakePicture(64, 48, Qt::darkGreen))) > 0);
            QVERIFY(f.resize(file.second)); // sparse beyond the picture
            QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        m_printers = MakePrinterTable({{"K46", 0, 1}});
        m_pNamespace.reset(new tessel::LocalShellNamespace(
            [] {
                return QList<tessel::MountedVolume>{
                    {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), QString(), true}};
            },
            [](const QString&) { return false; }));
        tessel::InstallShellNamespace(m_pNamespace.data());
    }

    void cleanupTestCase() { tessel::InstallShellNamespace(nullptr); }

    void detailColumnsFitTheirTexts()
    {
        MINILAB_FILE_LOAD_INFO info;
        info.bLanguage = 1;
        info.iPaperGroup = 1;
        info.strAppFolder = tessel::ProgramFolder();
        info.strOpenFilePath = m_folder;
        info.phashPrinters = &m_printers;
        CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        CKvFileDialog* pFile = dialog.GetFileDialog();
        pFile->findChild<QToolButton*>(QStringLiteral("detailModeButton"))->click();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* pTree = pFile->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(pTree && pTree->isVisible());
        QAbstractItemModel* pModel = pTree->model();
        QVERIFY(pModel && pFile->FileSystemModel());
        const QModelIndex root = pTree->rootIndex();
        // The folder and its four files, listed by the model's own thread.
        QTRY_COMPARE(pModel->rowCount(root), 5);
        QHeaderView* pHeader = pTree->header();
        const int iMargin = pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTree) + 1;
        // Whether every text of a column shows whole; the first that does
        // not is named in *pstrCut.
        auto fits = [&](int iColumn, QString* pstrCut) {
            for (int r = 0; r < pModel->rowCount(root); ++r) {
                const QModelIndex index = pModel->index(r, iColumn, root);
                const QString text = index.data(Qt::DisplayRole).toString();
                const QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>()
                                                                      : pTree->font();
                const int iNeeded = QFontMetrics(font).horizontalAdvance(text) + 2 * iMargin;
                const int iWidth = pTree->visualRect(index).width();
                // A folder has no size; everything else has a text.
                if (text.isEmpty() && iColumn == 1 &&
                    QFileInfo(m_folder + QLatin1Char('/') + index.siblingAtColumn(0).data().toString()).isDir())
                    continue;
                if (text.isEmpty() || iNeeded > iWidth) {
                    *pstrCut = QStringLiteral("column %1, \"%2\": %3 px shown, %4 px needed")
                                   .arg(iColumn)
                                   .arg(text)
                                   .arg(iWidth)
                                   .arg(iNeeded);
                    return false;
                }
            }
            return true;
        };
        for (int iColumn = 1; iColumn <= 3; ++iColumn) {
            QString strCut;
            QTRY_VERIFY2(fits(iColumn, &strCut), qPrintable(strCut));
        }
        // The name column takes what is left of the view.
        const int iOthers = pHeader->sectionSize(1) + pHeader->sectionSize(2) + pHeader->sectionSize(3);
        QCOMPARE(pHeader->sectionSize(0), pTree->viewport()->width() - iOthers);
        QVERIFY(pHeader->sectionSize(0) > pTree->viewport()->width() / 4);
        // Dates in the locale's short form.
        const QModelIndex photo = pFile->ViewIndex(m_folder + QStringLiteral("/IMG_0001.jpg")).siblingAtColumn(3);
        QCOMPARE(photo.data().toString(),
                 QLocale::system().toString(QDateTime(QDate(2026, 12, 19), QTime(16, 24, 36)), QLocale::ShortFormat));
    }
};

QTEST_MAIN(TestFileColumns)

#include "tst_file_columns.moc"
