/*
 * Builds a private settings database and a set of painted template cards in a temporary directory,
 * then shoots the template chooser once as a frame chooser and once as an ID photo chooser. The
 * database starts as a copy of the program's default file, whose two template tables are emptied
 * and filled with known rows. The cards are painted at paths that agree with the folder and file
 * names in those rows, so database and disk have to be changed together. Each dialog has its own
 * info record and scope, while both share the database and application folder.
 */
#include "TemplateShots.h"

#include "CSelectTemplateDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// A template picture: a coloured card with a frame and its name.
QString Card(const QString& strPath, QColor colour, const QString& strName, QSize size = QSize(300, 200))
{
    // Saving an image doesn't create folders, so the parent path is made first.
    QDir().mkpath(QFileInfo(strPath).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 12));
    // The pen is 12 wide and centred on a rectangle inset by 10, so the frame's outer edge lies
    // about 4 pixels inside the card and isn't clipped.
    painter.drawRect(image.rect().adjusted(10, 10, -10, -10));
    painter.setFont(QFont(QStringLiteral("Arial"), 22, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, strName);
    // Painting is ended before the image is saved, so the file holds the finished card.
    painter.end();
    image.save(strPath, "PNG");
    return strPath;
}

} // namespace

bool ShootTemplateChooser(const QString& strOut, const QString& strSize, const QString& strProgram,
                          const std::function<bool(QWidget*, const QString&)>& shoot)
{
    QTemporaryDir dir;
    const QString strApp = dir.filePath(QStringLiteral("app"));
    const QString strDb = dir.filePath(QStringLiteral("Setting.sqlite"));
    QFile::copy(strProgram + QStringLiteral("/Setting_Default.sqlite"), strDb);
    // QFile::copy carries over the permissions of its source. A read-only default file would give
    // a read-only copy, and the statements below could not change it.
    QFile(strDb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        // A named connection leaves the application's default one alone. The block makes sure that
        // db and q are destroyed before removeDatabase, which needs a connection nobody uses any
        // more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("templateshots"));
        db.setDatabaseName(strDb);
        db.open();
        QSqlQuery q(db);
        // The default rows go first, so that the chooser lists only the rows inserted here.
        q.exec(QStringLiteral("DELETE FROM eFrame"));
        q.exec(QStringLiteral("DELETE FROM IdPhoto"));
        const char* frames[] = {"spring.png", "summer.png", "autumn.png", "winter.png", "birthday.png"};
        for (const char* f : frames)
            q.exec(QStringLiteral("INSERT INTO eFrame (PaperId, GroupName, GroupFolderName, FileName, UserDefine) "
                                  "VALUES (1, 'Seasons', 'Season', '%1', 0)").arg(QLatin1String(f)));
        q.exec(QStringLiteral("INSERT INTO eFrame (PaperId, GroupName, GroupFolderName, FileName, UserDefine) "
                              "VALUES (1, 'Kids', 'Kids', 'balloons.png', 0)"));
        // The one frame row with another PaperId; the other frame rows use 1.
        q.exec(QStringLiteral("INSERT INTO eFrame (PaperId, GroupName, GroupFolderName, FileName, UserDefine) "
                              "VALUES (12, 'Wedding', 'Wedding', 'rings.png', 0)"));
        const char* layouts[] = {"1x4", "2x4", "2x2"};
        // arg fills every %1 in the text: 1x4 becomes both the group 1x4 and the file id_1x4.png,
        // which is painted under that name further down.
        for (const char* g : layouts)
            q.exec(QStringLiteral("INSERT INTO IdPhoto (PaperId, Area, Region, RegionName, Name, ApplicationName, mm, "
                                  "GroupName, FileName, UserDefine) VALUES (1, 'North America', 'US', 'USA', "
                                  "'35x53mm', 'Passport and visa', '35x53mm', '%1', 'id_%1.png', 0)")
                       .arg(QLatin1String(g)));
        // A second region beside the US rows, with a size and layout of its own.
        q.exec(QStringLiteral("INSERT INTO IdPhoto (PaperId, Area, Region, RegionName, Name, ApplicationName, mm, "
                              "GroupName, FileName, UserDefine) VALUES (1, 'North America', 'CA', 'Canada', "
                              "'50x70mm', 'Passport', '50x70mm', '1x2', 'ca_1x2.png', 0)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("templateshots"));

    // The folder is Season, as in GroupFolderName, and not the displayed group name Seasons. The
    // closing slash matters because file names are appended directly.
    const QString strFrame = strApp + QStringLiteral("/Template/Frame/P4x6/Season/");
    const QColor colours[] = {QColor(90, 160, 90), QColor(220, 170, 40), QColor(190, 90, 40), QColor(80, 120, 190),
                              QColor(170, 80, 160)};
    const char* names[] = {"Spring", "Summer", "Autumn", "Winter", "Birthday"};
    const char* files[] = {"spring.png", "summer.png", "autumn.png", "winter.png", "birthday.png"};
    // The three arrays are read by the same index and need five entries each, in the same order.
    for (int i = 0; i < 5; ++i)
        Card(strFrame + QLatin1String(files[i]), colours[i], QLatin1String(names[i]));
    Card(strApp + QStringLiteral("/Template/Frame/P4x6/Kids/balloons.png"), QColor(230, 110, 130),
         QStringLiteral("Balloons"));
    bool bOk = true;
    {
        MINILAB_SELECT_TEMPLATE_INFO info;
        info.bLanguage = 1;
        info.bTemplateType = 2;
        info.dwPaperSize = 0x3f;
        info.strAppFolder = strApp;
        info.strDbFile = strDb;
        info.strUserFolder = dir.filePath(QStringLiteral("user"));
        // Autumn is the preset template and is left out of the recent list, so the preset and the
        // recent entries stay distinct in the picture.
        info.strTemplatePath = strFrame + QStringLiteral("autumn.png");
        info.lstRecently = {strFrame + QStringLiteral("spring.png"), strFrame + QStringLiteral("winter.png"),
                            strFrame + QStringLiteral("birthday.png")};
        CSelectTemplateDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        bOk = shoot(&dialog, strOut + QStringLiteral("/template-frame-") + strSize + QStringLiteral(".png")) && bOk;
    }
    {
        const QString strId = strApp + QStringLiteral("/Template/ID/P4x6/US/35x53mm/");
        // These cards are upright, 200 by 300, in place of the default 300 by 200 used for frames.
        Card(strId + QStringLiteral("id_1x4.png"), QColor(60, 110, 170), QStringLiteral("1 x 4"), QSize(200, 300));
        Card(strId + QStringLiteral("id_2x4.png"), QColor(60, 140, 120), QStringLiteral("2 x 4"), QSize(200, 300));
        Card(strId + QStringLiteral("id_2x2.png"), QColor(120, 90, 160), QStringLiteral("2 x 2"), QSize(200, 300));
        MINILAB_SELECT_TEMPLATE_INFO info;
        info.bLanguage = 1;
        info.bTemplateType = 1;
        info.dwPaperSize = 0x3f;
        info.strAppFolder = strApp;
        info.strDbFile = strDb;
        info.strUserFolder = dir.filePath(QStringLiteral("user"));
        info.lstRecently = {strId + QStringLiteral("id_1x4.png"), strId + QStringLiteral("id_2x2.png")};
        CSelectTemplateDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        // No template path is preset in this mode; a recent entry is chosen instead. setCurrentRow
        // alone doesn't emit itemClicked, so the signal is sent by hand to run whatever answers a
        // click. The count is checked because row 1 is the second entry.
        auto* pRecent = dialog.findChild<QListWidget*>(QStringLiteral("RecentlyListWidget"));
        if (pRecent && pRecent->count() > 1) {
            pRecent->setCurrentRow(1);
            emit pRecent->itemClicked(pRecent->item(1));
        }
        bOk = shoot(&dialog, strOut + QStringLiteral("/template-id-") + strSize + QStringLiteral(".png")) && bOk;
    }
    return bOk;
}
