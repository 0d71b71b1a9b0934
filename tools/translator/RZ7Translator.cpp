// The translation editor's window: construction, actions, layout settings,
// the section picture and zoom.

#include "RZ7Translator.h"
#include "RZ7TranslatorForm.h"

#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// Builds the editor window around a section list, a picture and a table of texts, and keeps its
// layout between runs. The constructor reads the interface texts first, because the actions take
// their labels from them, then creates the widgets, restores saved sizes and loads the reference
// file that fills the list and the table. Choosing a list entry hides the rows of other sections
// and shows that section's picture, fitted to the view. The table rows and the map from section to
// picture are the state these steps share, and the destructor writes the layout back.
const char* const kSection = "RZ7Translator";

// Falls back to the source string when the lookup reports failure, so a caller gets the
// untranslated label.
QString Looked(QDomDocument* pSkin, const QString& strSource)
{
    CKVTool5 tool;
    QString strText;
    if (!tool.GetTranslateData(pSkin, QString::fromLatin1(kSection), strSource, &strText, nullptr, nullptr,
                               QStringLiteral("Arial"), 12))
        return strSource;
    return strText;
}

} // namespace

QString RZ7Translator::ProgramFolder()
{
    return tessel::ProgramFolder();
}

QString RZ7Translator::GetLanguageSuffix()
{
    return GetLanguageSuffix(QLocale::system());
}

// The result becomes part of a file name in the constructor, so each suffix has to match a file in
// TranslatorSkin: German leads to Translator_ger.xml.
QString RZ7Translator::GetLanguageSuffix(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Arabic: return QStringLiteral("_ara");
    case QLocale::Chinese:
        // The language alone does not tell the two Chinese files apart. Only the territory China
        // selects "_sch"; any other, such as Taiwan or Hong Kong, gets "_tch".
        return locale.territory() == QLocale::China ? QStringLiteral("_sch") : QStringLiteral("_tch");
    case QLocale::Dutch: return QStringLiteral("_dut");
    case QLocale::French: return QStringLiteral("_fre");
    case QLocale::German: return QStringLiteral("_ger");
    case QLocale::Hebrew: return QStringLiteral("_heb");
    case QLocale::Indonesian: return QStringLiteral("_ind");
    case QLocale::Italian: return QStringLiteral("_ita");
    case QLocale::Japanese: return QStringLiteral("_jap");
    case QLocale::Korean: return QStringLiteral("_kor");
    case QLocale::Persian: return QStringLiteral("_per");
    case QLocale::Polish: return QStringLiteral("_pol");
    case QLocale::Portuguese: return QStringLiteral("_por");
    case QLocale::Russian: return QStringLiteral("_rus");
    case QLocale::Spanish: return QStringLiteral("_spa");
    case QLocale::Turkish: return QStringLiteral("_tur");
    case QLocale::Vietnamese: return QStringLiteral("_vie");
    default: return QStringLiteral("_eng");
    }
}

// The order of the steps matters: setupUi creates the tool bar that BuildActions fills, and the
// splitters and the five columns must exist before ReadSettings resizes them. Row and column start
// at -1, which means that no cell has been pressed yet.
RZ7Translator::RZ7Translator(QWidget* parent)
    : QMainWindow(parent),
      m_pUi(new Ui::RZ7Translator),
      m_pListWidget(nullptr),
      m_pGraphicsView(nullptr),
      m_pPixmapItem(nullptr),
      m_pGraphicsScene(nullptr),
      m_pTableWidget(nullptr),
      m_pExitTimer(nullptr),
      m_pFontComboBox(nullptr),
      m_iRow(-1),
      m_iColumn(-1),
      m_boFontComboActive(false),
      m_boReady(false)
{
    m_pUi->setupUi(this);

    // The editor's own texts: the file for the system's language, else English.
    const QString strFolder = ProgramFolder();
    QString strSkin = strFolder + QStringLiteral("/TranslatorSkin/Translator") + GetLanguageSuffix()
                      + QStringLiteral(".xml");
    if (!QFileInfo::exists(strSkin))
        strSkin = strFolder + QStringLiteral("/TranslatorSkin/Translator_eng.xml");
    QDomDocument skin;
    {
        QFile file(strSkin);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // After a parse error the document is replaced by an empty one, so no lookup works on
            // a partly read tree.
            if (!skin.setContent(&file, true))
                skin = QDomDocument();
        }
    }

    BuildActions(&skin);

    const QScreen* pScreen = QGuiApplication::primaryScreen();
    // Without a primary screen the layout is worked out for 1280 by 1024 pixels.
    const QRect screen = pScreen ? pScreen->geometry() : QRect(0, 0, 1280, 1024);
    const int W = screen.width();
    const int H = screen.height();

    m_pVSplitter = new QSplitter(Qt::Vertical, this);
    m_pListWidget = new QListWidget;
    connect(m_pListWidget, &QListWidget::itemSelectionChanged, this, &RZ7Translator::OnListWidgetSelectionChange);
    m_pVSplitter->addWidget(m_pListWidget);
    m_pGraphicsView = new QGraphicsView;
    m_pVSplitter->addWidget(m_pGraphicsView);
    m_pGraphicsScene = new QGraphicsScene(m_pGraphicsView);
    // The item is created once with an empty pixmap and later only gets new pixmaps, so the
    // pointer stays valid as long as the scene does.
    m_pPixmapItem = m_pGraphicsScene->addPixmap(QPixmap(QString()));
    m_pGraphicsView->setScene(m_pGraphicsScene);
    // The list gets two thirds of the height. Taking the rest by subtraction keeps the sum at H
    // despite integer division: 1024 gives 682 and 342.
    m_pVSplitter->setSizes({2 * H / 3, H - 2 * H / 3});

    m_pHSplitter = new QSplitter(Qt::Horizontal, this);
    m_pHSplitter->addWidget(m_pVSplitter);

    m_pTableWidget = new QTableWidget(this);
    // No column is the sort column yet: the rows filled later keep file order
    // and no indicator shows until a header is clicked.
    m_pTableWidget->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_pTableWidget->setSortingEnabled(true);
    connect(m_pTableWidget, &QTableWidget::cellPressed, this, &RZ7Translator::OnTableWidgetcellPressed);
    connect(m_pTableWidget, &QTableWidget::cellChanged, this, &RZ7Translator::OnTableWidgetcellChanged);
    m_pTableWidget->setColumnCount(5);
    m_pTableWidget->setHorizontalHeaderLabels({QStringLiteral("Original"), QStringLiteral("Translate"),
                                               QStringLiteral("Font"), QStringLiteral("Font Size"),
                                               QStringLiteral("Dialog")});
    const int F = W - W / 5;
    // The two text columns share what the fixed widths leave. On a screen 1920 wide, F is 1536 and
    // C is 623; the other columns take 260 of the 290 pixels set aside.
    const int C = (F - 290) / 2;
    m_pTableWidget->setColumnWidth(0, C);
    m_pTableWidget->setColumnWidth(1, C);
    m_pTableWidget->setColumnWidth(2, 100);
    m_pTableWidget->setColumnWidth(3, 60);
    m_pTableWidget->setColumnWidth(4, 100);

    m_pHSplitter->addWidget(m_pTableWidget);
    m_pHSplitter->setSizes({W / 5, W - W / 5});
    setCentralWidget(m_pHSplitter);

    // Runs after the default sizes are set, so a setting that cannot be read leaves its default in
    // place.
    ReadSettings(W, H);

    CKVTool5 tool;
    tool.TranslateAllItems(&skin, this, QString::fromLatin1(kSection), QStringLiteral("Arial"), 14);

    // The window cannot work without a reference file, but closing it inside the constructor would
    // come before the caller has shown it. The single-shot timer puts the close off until the
    // event loop runs.
    if (!LoadDefaultTranslateFile()) {
        m_pExitTimer = new QTimer(this);
        connect(m_pExitTimer, &QTimer::timeout, this, &RZ7Translator::OnExit);
        m_pExitTimer->setSingleShot(true);
        m_pExitTimer->start(100);
    }

    // The table is the parent, so the chooser can float over a cell and its geometry is given in
    // the table's coordinates. One chooser serves all rows and stays hidden until a font cell is
    // pressed.
    m_pFontComboBox = new QFontComboBox(m_pTableWidget);
    m_pFontComboBox->setFontFilters(QFontComboBox::ScalableFonts);
    m_pFontComboBox->hide();
    connect(m_pFontComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { OnFontComboBoxcurrentIndexChanged(m_pFontComboBox->itemText(i)); });

    // From here on OnTableWidgetcellChanged reacts to edits; during the load above it ignored
    // every filled cell.
    m_boReady = true;
}

// The child widgets are destroyed by the base class after this body, so WriteSettings can still
// ask them for their sizes. The Ui object is not a QObject child and has to be deleted by hand.
RZ7Translator::~RZ7Translator()
{
    WriteSettings();
    delete m_pUi;
}

// Creates each action once from a table of specs and puts the same objects into both menu and tool
// bar. The positions in specs are the indexes used below, so inserting or moving an entry means
// changing those uses and the count of 6 as well.
void RZ7Translator::BuildActions(QDomDocument* pSkin)
{
    struct Spec {
        const char* label;
        const char* format;
        const char* icon;
        QList<QKeySequence> keys;
        const char* tip;
        void (RZ7Translator::*slot)();
    };
    const QString strFolder = ProgramFolder();
    const Spec specs[] = {
        {"Import", "&%1 \t Ctrl+I", "/TranslatorSkin/Import.ico", {QKeySequence(QStringLiteral("Ctrl+I"))},
         "Import File", &RZ7Translator::OnImport},
        {"Save", "&%1 \t Ctrl+S", "/TranslatorSkin/Save.ico", {QKeySequence(QStringLiteral("Ctrl+S"))},
         "Save File", &RZ7Translator::OnSave},
        {"E&xit", "%1 \t Ctrl+X", "/TranslatorSkin/Exit.ico", {QKeySequence(QStringLiteral("Ctrl+X"))},
         "Exit Program", &RZ7Translator::OnExit},
        {"Zoom &In", "%1 \t Ctrl++", "/TranslatorSkin/ZoomIn.ico",
         {QKeySequence(QStringLiteral("Ctrl+=")), QKeySequence(QStringLiteral("Ctrl++"))}, "Zoom In",
         &RZ7Translator::OnZoomIn},
        {"Zoom &Out", "%1 \t Ctrl+-", "/TranslatorSkin/ZoomOut.ico",
         {QKeySequence(QStringLiteral("Ctrl+-")), QKeySequence(QStringLiteral("Ctrl+_"))}, "Zoom Out",
         &RZ7Translator::OnZoomOut},
        {"Fit", "%1 \t Ctrl+0", "/TranslatorSkin/ZoomFit.ico",
         {QKeySequence(QStringLiteral("Ctrl+0")), QKeySequence(QStringLiteral("Ctrl+)"))}, "Fit Image",
         &RZ7Translator::OnZoomFit},
    };
    QAction* actions[6];
    for (int i = 0; i < 6; ++i) {
        const Spec& s = specs[i];
        QAction* pAction = new QAction(this);
        // The name comes from the untranslated label without ampersands and spaces, so it is the
        // same in every language: "Zoom &In" becomes "ZoomIn".
        pAction->setObjectName(QString::fromLatin1(s.label).remove(QLatin1Char('&')).remove(QLatin1Char(' ')));
        // The lookup key is the label with its ampersand, such as "E&xit". The text after the tab
        // is what a menu shows in its shortcut column; the working shortcuts are set separately
        // below.
        pAction->setText(QString::fromLatin1(s.format).arg(Looked(pSkin, QString::fromLatin1(s.label))));
        pAction->setIcon(QIcon(strFolder + QString::fromLatin1(s.icon)));
        pAction->setShortcuts(s.keys);
        pAction->setStatusTip(Looked(pSkin, QString::fromLatin1(s.tip)));
        connect(pAction, &QAction::triggered, this, s.slot);
        actions[i] = pAction;
    }
    QMenu* pFile = menuBar()->addMenu(QStringLiteral("&%1").arg(Looked(pSkin, QStringLiteral("File"))));
    pFile->addAction(actions[0]);
    pFile->addAction(actions[1]);
    pFile->addSeparator();
    pFile->addAction(actions[2]);
    QMenu* pImage = menuBar()->addMenu(QStringLiteral("&%1").arg(Looked(pSkin, QStringLiteral("Image"))));
    pImage->addAction(actions[3]);
    pImage->addAction(actions[4]);
    pImage->addAction(actions[5]);
    QToolBar* pBar = m_pUi->mainToolBar;
    pBar->addAction(actions[0]);
    pBar->addAction(actions[1]);
    pBar->addSeparator();
    pBar->addAction(actions[2]);
    pBar->addSeparator();
    pBar->addAction(actions[3]);
    pBar->addAction(actions[4]);
    pBar->addAction(actions[5]);
}

// W and H are the screen size and serve to derive the second pane of each splitter. With W at 1920
// and a saved width of 400, the panes get 400 and 1520. Text that is not a number counts as 0.
void RZ7Translator::ReadSettings(int W, int H)
{
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialReadProfile(&doc, ProgramFolder() + QStringLiteral("/Translator.xml"));
    const QString strSection = QStringLiteral("Setting");
    QString strValue;
    if (tool.ReadProfile(strSection, QStringLiteral("Splitter_Height"), strValue, QString(), &doc)) {
        const int V = strValue.toInt();
        m_pVSplitter->setSizes({V, H - V});
    }
    if (tool.ReadProfile(strSection, QStringLiteral("Splitter_Width"), strValue, QString(), &doc)) {
        const int V = strValue.toInt();
        m_pHSplitter->setSizes({V, W - V});
    }
    for (int c = 0; c < 5; ++c) {
        if (tool.ReadProfile(strSection, QStringLiteral("TableWidget_Width%1").arg(c), strValue, QString(), &doc))
            m_pTableWidget->setColumnWidth(c, strValue.toInt());
    }
}

// Saves under the same section and key names that ReadSettings looks up, so a key must be changed
// in both places.
void RZ7Translator::WriteSettings()
{
    CKVTool5 tool;
    QDomDocument doc;
    QFile* pFile = nullptr;
    if (!tool.InitialWriteProfile(&doc, ProgramFolder() + QStringLiteral("/Translator.xml"), &pFile))
        return;
    const QString strSection = QStringLiteral("Setting");
    // The list sits in the first pane of both splitters, so its width and height stand for the two
    // splitter positions.
    tool.WriteProfile(strSection, QStringLiteral("Splitter_Width"), QString::number(m_pListWidget->width()), &doc,
                      pFile, false);
    tool.WriteProfile(strSection, QStringLiteral("Splitter_Height"), QString::number(m_pListWidget->height()), &doc,
                      pFile, false);
    // Only the write of the last column passes true as the final argument, just before
    // EndWriteProfile. A setting added after this loop would change that.
    for (int c = 0; c < 5; ++c)
        tool.WriteProfile(strSection, QStringLiteral("TableWidget_Width%1").arg(c),
                          QString::number(m_pTableWidget->columnWidth(c)), &doc, pFile, c == 4);
    tool.EndWriteProfile(pFile);
}

void RZ7Translator::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setWindowTitle(QCoreApplication::translate("RZ7Translator", "RZ7Translator"));
}

void RZ7Translator::OnExit()
{
    close();
}

// Each step multiplies the current scale, so steps add up: in and then out gives 1.1 times 0.9, or
// 0.99. Only OnZoomFit returns to a defined scale.
void RZ7Translator::OnZoomIn()
{
    m_pGraphicsView->scale(1.1, 1.1);
}

void RZ7Translator::OnZoomOut()
{
    m_pGraphicsView->scale(0.9, 0.9);
}

void RZ7Translator::OnZoomFit()
{
    // Dropping the old scale first keeps the new factor from being multiplied onto earlier zoom
    // steps.
    m_pGraphicsView->resetTransform();
    const int VW = m_pGraphicsView->width();
    const int VH = m_pGraphicsView->height();
    const QPixmap picture = m_pPixmapItem->pixmap();
    const int PW = picture.width();
    const int PH = picture.height();
    // An empty picture has nothing to fit: the view stays unscaled.
    if (PW <= 0 || PH <= 0)
        return;
    const double FX = double(VW) / double(PW);
    const double FY = double(VH) / double(PH);
    // The smaller ratio makes both sides fit. A picture of 800 by 400 in a view of 400 by 300
    // gives 0.5 and 0.75, so it is drawn at 400 by 200.
    const float fFactor = static_cast<float>(FX <= FY ? FX : FY);
    m_pGraphicsScene->setSceneRect(0, 0, PW, PH);
    m_pGraphicsView->scale(fFactor, fFactor);
}

// Called for a list choice and for a press on another table row. A section without an entry in the
// map hides the picture.
void RZ7Translator::ShowSectionImage(const QString& strSection)
{
    const auto it = m_mapSectionImage.constFind(strSection);
    if (it == m_mapSectionImage.constEnd()) {
        m_pPixmapItem->hide();
        return;
    }
    // The new pixmap has to be in the item before OnZoomFit, which reads the picture size from
    // there.
    m_pPixmapItem->setPixmap(QPixmap(ProgramFolder() + QStringLiteral("/Translate/Default/") + it.value()));
    OnZoomFit();
    m_pPixmapItem->show();
}

void RZ7Translator::OnListWidgetSelectionChange()
{
    const QListWidgetItem* pItem = m_pListWidget->currentItem();
    const QString strText = pItem ? pItem->text() : QString();
    // "All" is the entry the load puts at the top of the list and is compared as plain text, so it
    // must stay the same in both places. For any other entry the row's fifth column must match
    // exactly.
    const bool boAll = strText == QLatin1String("All");
    for (int r = 0; r < m_pTableWidget->rowCount(); ++r) {
        const QTableWidgetItem* pDialog = m_pTableWidget->item(r, 4);
        const bool boShow = boAll || (pDialog && pDialog->text() == strText);
        m_pTableWidget->setRowHidden(r, !boShow);
    }
    ShowSectionImage(strText);
}
