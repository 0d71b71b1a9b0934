// The translation editor's files: loading the reference translation file,
// editing fonts and sizes, importing a translation of the same application
// and saving a new translation file.

#include "RZ7Translator.h"

#include "MessageSink.h"
#include "TesselPlaces.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSaveFile>
#include <QTableWidget>
#include <QTextStream>

namespace {

// Moves translations between XML files and the table, which holds the working copy. Loading checks
// the reference file and creates the rows; importing only overwrites cells of rows already there;
// saving builds a new document from the cells. Font cells are edited through one floating chooser,
// and the last pressed row and column tell which cell it belongs to. Text typed there reaches the
// cell only through ApplyFontComboText, so that runs before another cell is taken up, before an
// import and before a save.
void Warn(const QString& strText)
{
    tessel::ShowMessage(tessel::MessageKind::About, QStringLiteral("Warning"), strText);
}

// The item is allocated here and belongs to the table once setItem has taken it. The default
// colour is invalid, which leaves the table's own background in place.
QTableWidgetItem* Cell(const QString& strText, Qt::ItemFlags flags, const QColor& background = QColor())
{
    auto* pItem = new QTableWidgetItem(strText);
    pItem->setFlags(flags);
    if (background.isValid())
        pItem->setBackground(QBrush(background));
    return pItem;
}

// The Format element's version and application; when the root holds several,
// the last one counts.
void ReadFormat(const QDomElement& root, QString* pstrVersion, QString* pstrAp)
{
    // Clearing first means a root without a Format element yields two empty strings, which the
    // callers report as a wrong format.
    pstrVersion->clear();
    pstrAp->clear();
    for (QDomElement f = root.firstChildElement(QStringLiteral("Format")); !f.isNull();
         f = f.nextSiblingElement(QStringLiteral("Format"))) {
        *pstrVersion = f.attribute(QStringLiteral("version"));
        *pstrAp = f.attribute(QStringLiteral("Ap"));
    }
}

// Compares the last four characters without regard to case, so "German.XML" passes as well.
bool IsXmlName(const QString& strName)
{
    return strName.right(4).toLower() == QLatin1String(".xml");
}

// Calls fn(section name, source text, key) for every text of the file, in
// file order: every text child of every Key of every Section.
template <class Fn>
void ForEachText(const QDomElement& root, Fn fn)
{
    for (QDomElement s = root.firstChildElement(QStringLiteral("Section")); !s.isNull();
         s = s.nextSiblingElement(QStringLiteral("Section"))) {
        const QString strName = s.attribute(QStringLiteral("Name"));
        for (QDomElement k = s.firstChildElement(QStringLiteral("Key")); !k.isNull();
             k = k.nextSiblingElement(QStringLiteral("Key"))) {
            for (QDomNode c = k.firstChild(); !c.isNull(); c = c.nextSibling()) {
                // Other child nodes, such as comments, are passed over. The key goes along with
                // each text because the translation, font and size are its attributes.
                if (c.isText())
                    fn(strName, c.nodeValue(), k);
            }
        }
    }
}

const Qt::ItemFlags kDefaultFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

} // namespace

// The flags decide what the user can change. The source is fixed, the translation can be typed,
// and a font is enabled but not editable because it is picked in the chooser. A text whose key has
// no font or no size gets a disabled dark cell there; a disabled cell sends no press signal, so
// the chooser never opens on it.
void RZ7Translator::FillRow(int iRow, const QString& strSection, const QString& strSource, const QDomElement& key)
{
    const QString strFont = key.attribute(QStringLiteral("font"));
    const QString strSize = key.attribute(QStringLiteral("fontsize"));
    const QColor dark(100, 100, 100);
    m_pTableWidget->setItem(iRow, 0, Cell(strSource, Qt::ItemIsEnabled, QColor(200, 200, 200)));
    m_pTableWidget->setItem(iRow, 1, Cell(key.attribute(QStringLiteral("data")), kDefaultFlags));
    m_pTableWidget->setItem(iRow, 2, strFont.isEmpty() ? Cell(strFont, Qt::NoItemFlags, dark)
                                                       : Cell(strFont, Qt::ItemIsEnabled));
    m_pTableWidget->setItem(iRow, 3, strSize.isEmpty() ? Cell(strSize, Qt::NoItemFlags, dark)
                                                       : Cell(strSize, kDefaultFlags));
    m_pTableWidget->setItem(iRow, 4, Cell(strSection, Qt::NoItemFlags, QColor(160, 160, 160)));
}

// Returns false when the window has nothing to edit, which makes the constructor start its exit
// timer. The checks go from file to root element to version, and the list and table are filled
// only after all of them have passed.
bool RZ7Translator::LoadDefaultTranslateFile()
{
    const QString strFolder = ProgramFolder() + QStringLiteral("/Translate/Default");
    QString strPath;
    // The first match wins and the listing is unsorted, so with several xml files in the folder
    // the file system's order decides which one is used.
    for (const QString& strName : QDir(strFolder).entryList(QDir::Files, QDir::Unsorted)) {
        if (IsXmlName(strName)) {
            strPath = strFolder + QLatin1Char('/') + strName;
            break;
        }
    }
    if (strPath.isEmpty()) {
        Warn(QStringLiteral("Can't Find xml File"));
        return false;
    }
    QDomDocument doc;
    {
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Warn(QStringLiteral("Can't Read File"));
            return false;
        }
        if (!doc.setContent(&file, true)) {
            Warn(QStringLiteral("Wrong Format"));
            return false;
        }
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Kelv")) {
        Warn(QStringLiteral("Wrong Format"));
        return false;
    }
    QString strVersion, strAp;
    ReadFormat(root, &strVersion, &strAp);
    if (strVersion.isEmpty() || strAp.isEmpty()) {
        Warn(QStringLiteral("Wrong Format"));
        return false;
    }
    // Kept for later: an import must name the same application, and a saved file gets this value
    // in its Format element.
    m_strAp = strAp;
    // The text must convert to the integer 1. "1.0" is not an integer, converts to 0 and is
    // refused.
    if (strVersion.toInt() != 1) {
        Warn(QStringLiteral("Can't Support this version"));
        return false;
    }
    setWindowTitle(QStringLiteral("%1 Translator").arg(strAp));

    m_pListWidget->addItem(QStringLiteral("All"));
    for (QDomElement s = root.firstChildElement(QStringLiteral("Section")); !s.isNull();
         s = s.nextSiblingElement(QStringLiteral("Section"))) {
        const QString strName = s.attribute(QStringLiteral("Name"));
        const QString strBg = s.attribute(QStringLiteral("Bg"));
        // Sections without a picture get no entry, which ShowSectionImage takes as the sign to
        // hide the picture. If a name occurs twice, the later picture replaces the earlier one.
        if (!strBg.isEmpty())
            m_mapSectionImage.insert(strName, strBg);
        m_pListWidget->addItem(strName);
    }

    // One row per text: a Key without text fills no row, and a text split
    // into several parts gives a row for each, so the table is sized by the
    // rows that are really filled.
    int iRows = 0;
    ForEachText(root, [&](const QString&, const QString&, const QDomElement&) { ++iRows; });
    if (iRows == 0)
        return false;
    // The rows must exist before they are filled, because setItem does not add any.
    m_pTableWidget->setRowCount(iRows);
    int iRow = 0;
    ForEachText(root, [&](const QString& strSection, const QString& strSource, const QDomElement& key) {
        // Counting rows up works because no sort column is set yet; with one, setting an item in
        // that column could move the row.
        FillRow(iRow++, strSection, strSource, key);
    });
    return true;
}

// Settles the font edit of the previous cell, then records the new one and opens the chooser if it
// is a font cell. ApplyFontComboText has to run before m_iRow and m_iColumn change, or the old
// text would land in the new cell.
void RZ7Translator::OnTableWidgetcellPressed(int iRow, int iColumn)
{
    if (iColumn != 2)
        m_pFontComboBox->hide();
    ApplyFontComboText();
    // Pressing within the same row skips this, so the user's zoom is kept; ShowSectionImage would
    // fit the picture again.
    if (iRow != m_iRow) {
        const QTableWidgetItem* pDialog = m_pTableWidget->item(iRow, 4);
        ShowSectionImage(pDialog ? pDialog->text() : QString());
    }
    m_iRow = iRow;
    m_iColumn = iColumn;
    if (iColumn != 2)
        return;
    // While the flag is off, filling the chooser does not count as a choice, and the index signal
    // it may send writes nothing.
    m_boFontComboActive = false;
    QTableWidgetItem* pCell = m_pTableWidget->item(iRow, iColumn);
    QRect rect = m_pTableWidget->visualRect(m_pTableWidget->model()->index(iRow, iColumn));
    // visualRect is relative to the viewport, but the chooser is a child of the table, so the
    // header sizes are added. A cell at 246, 60 with headers 30 wide and 24 high puts it at 276,
    // 84.
    rect.translate(m_pTableWidget->verticalHeader()->width(), m_pTableWidget->horizontalHeader()->height());
    m_pFontComboBox->setGeometry(rect);
    const QString strText = pCell ? pCell->text() : QString();
    const int iFound = m_pFontComboBox->findText(strText, Qt::MatchFixedString);
    if (iFound >= 0)
        m_pFontComboBox->setCurrentIndex(iFound);
    else
        m_pFontComboBox->setEditText(strText);
    m_pFontComboBox->show();
    m_boFontComboActive = true;
}

void RZ7Translator::OnFontComboBoxcurrentIndexChanged(const QString& text)
{
    if (!m_boFontComboActive)
        return;
    if (QTableWidgetItem* pCell = m_pTableWidget->item(m_iRow, m_iColumn))
        pCell->setText(text);
}

// Catches names typed into the chooser, which do not have to change its index. The column is 2
// only if the last pressed cell was a font cell; with -1 or another column the chooser's text
// belongs to no cell.
void RZ7Translator::ApplyFontComboText()
{
    if (m_iColumn != 2)
        return;
    QTableWidgetItem* pCell = m_pTableWidget->item(m_iRow, 2);
    const QString strText = m_pFontComboBox->currentText();
    if (pCell && strText != pCell->text())
        pCell->setText(strText);
}

// Normalises a typed font size to a positive whole number or to nothing: "012" becomes "12", while
// "0", "-3" and "abc" become empty. The comparison before setText matters because setText triggers
// this method again; the second pass finds equal text and stops.
void RZ7Translator::OnTableWidgetcellChanged(int iRow, int iColumn)
{
    if (!m_boReady || iColumn != 3)
        return;
    QTableWidgetItem* pCell = m_pTableWidget->item(iRow, 3);
    if (!pCell)
        return;
    const int V = pCell->text().toInt();
    const QString strNew = V < 1 ? QString() : QString::number(V);
    if (strNew != pCell->text())
        pCell->setText(strNew);
}

void RZ7Translator::OnImport()
{
    QFileDialog dialog(this, QStringLiteral("Import file"), QDir::homePath(), QStringLiteral("XML (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // With the flag off, sizes from the file are stored as they are written there, without the
    // clean-up in OnTableWidgetcellChanged.
    m_boReady = false;
    ImportTranslateFile(dialog.selectedFiles().first());
    m_boReady = true;
}

void RZ7Translator::ImportTranslateFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Warn(QStringLiteral("Can't Read File"));
        return;
    }
    // The open font edit is finished before any cell is overwritten. Without the reset to -1, the
    // next press would apply the chooser's old text over an imported font. This also happens when
    // the file is then refused for its format.
    ApplyFontComboText();
    m_pFontComboBox->hide();
    m_iRow = -1;
    m_iColumn = -1;
    QDomDocument doc;
    const bool boParsed = doc.setContent(&file, true);
    file.close();
    const QDomElement root = doc.documentElement();
    if (!boParsed || root.tagName() != QLatin1String("Kelv")) {
        Warn(QStringLiteral("Wrong Format"));
        return;
    }
    QString strVersion, strAp;
    ReadFormat(root, &strVersion, &strAp);
    if (strVersion.isEmpty() || strAp != m_strAp) {
        Warn(QStringLiteral("Wrong Format"));
        return;
    }
    if (strVersion.toInt() != 1) {
        Warn(QStringLiteral("Can't Support this version"));
        return;
    }
    // Only texts already in the table are taken over. A text without a matching row is skipped,
    // and rows the file does not mention keep their values.
    ForEachText(root, [&](const QString& strSection, const QString& strSource, const QDomElement& key) {
        const int iRow = FindTranslateRow(strSource, strSection);
        if (iRow == -1)
            return;
        const char* const attrs[] = {"data", "font", "fontsize"};
        for (int c = 1; c <= 3; ++c) {
            // A missing attribute reads as empty and clears the cell. setText leaves the flags and
            // background from FillRow as they were.
            if (QTableWidgetItem* pCell = m_pTableWidget->item(iRow, c))
                pCell->setText(key.attribute(QString::fromLatin1(attrs[c - 1])));
        }
    });
}

// Both texts must match exactly, including case, because the same source can occur in several
// sections. The first match is returned, or -1 if there is none. The source comes before the
// section here, the reverse of AddTranslateEntry, and the compiler cannot notice a swap.
int RZ7Translator::FindTranslateRow(const QString& strSource, const QString& strSection)
{
    for (int r = 0; r < m_pTableWidget->rowCount(); ++r) {
        const QTableWidgetItem* pSource = m_pTableWidget->item(r, 0);
        const QTableWidgetItem* pSection = m_pTableWidget->item(r, 4);
        if (pSource && pSection && pSource->text() == strSource && pSection->text() == strSection)
            return r;
    }
    return -1;
}

void RZ7Translator::OnSave()
{
    QFileDialog dialog(this, QStringLiteral("Save file"), QDir::homePath(), QStringLiteral("XML (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString strPath = dialog.selectedFiles().first();
    if (!IsXmlName(strPath))
        strPath += QStringLiteral(".xml");
    SaveTranslateFile(strPath);
}

// Writes every row, including those hidden by the section list, in the table's current order. The
// three helpers must be called in this sequence, since they pass on one document and one file
// object.
void RZ7Translator::SaveTranslateFile(const QString& strPath)
{
    ApplyFontComboText();
    QDomDocument doc;
    QFileDevice* pFile = nullptr;
    InitialTranslateDocument(&doc, strPath, &pFile);
    auto text = [this](int r, int c) {
        const QTableWidgetItem* pItem = m_pTableWidget->item(r, c);
        return pItem ? pItem->text() : QString();
    };
    for (int r = 0; r < m_pTableWidget->rowCount(); ++r)
        AddTranslateEntry(text(r, 4), text(r, 0), text(r, 1), text(r, 2), text(r, 3), &doc, pFile);
    WriteTranslateDocument(&doc, pFile);
}

// Creates the document skeleton and hands the new file object to the caller through ppFile;
// WriteTranslateDocument deletes it later. Version and application are written so that a saved
// file passes the checks of ImportTranslateFile.
bool RZ7Translator::InitialTranslateDocument(QDomDocument* pDoc, const QString& strPath, QFileDevice** ppFile)
{
    if (!pDoc || !ppFile)
        return false;
    // The new file replaces an existing one only once it is written whole.
    auto* pFile = new QSaveFile(strPath);
    *ppFile = pFile;
    pFile->open(QIODevice::WriteOnly | QIODevice::Text);
    const QDomProcessingInstruction pi = pDoc->createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    pDoc->insertBefore(pi, pDoc->firstChild());
    QDomElement root = pDoc->createElement(QStringLiteral("Kelv"));
    pDoc->insertAfter(root, pi);
    QDomElement format = pDoc->createElement(QStringLiteral("Format"));
    format.setAttribute(QStringLiteral("version"), QStringLiteral("1"));
    format.setAttribute(QStringLiteral("Ap"), m_strAp);
    root.appendChild(format);
    return true;
}

// Adds one text to the document in memory; pFile is only tested for null. Sections are created
// when first needed: "OK" and "Cancel" in "Main" and "OK" in "About" give two sections, with two
// keys and one.
bool RZ7Translator::AddTranslateEntry(const QString& strSection, const QString& strSource, const QString& strData,
                                      const QString& strFont, const QString& strFontSize, QDomDocument* pDoc,
                                      QFileDevice* pFile)
{
    if (!pDoc || !pFile)
        return false;
    QDomElement root = pDoc->documentElement();
    if (root.tagName() != QLatin1String("Kelv"))
        return false;
    // QDomElement refers to a shared node, so setting attributes through it changes the document
    // itself.
    auto setValues = [&](QDomElement& key) {
        key.setAttribute(QStringLiteral("data"), strData);
        key.setAttribute(QStringLiteral("font"), strFont);
        key.setAttribute(QStringLiteral("fontsize"), strFontSize);
    };
    auto newKey = [&](QDomElement& section) {
        QDomElement key = pDoc->createElement(QStringLiteral("Key"));
        setValues(key);
        key.appendChild(pDoc->createTextNode(strSource));
        section.appendChild(key);
    };
    for (QDomElement s = root.firstChildElement(QStringLiteral("Section")); !s.isNull();
         s = s.nextSiblingElement(QStringLiteral("Section"))) {
        if (s.attribute(QStringLiteral("Name")) != strSection)
            continue;
        for (QDomElement k = s.firstChildElement(QStringLiteral("Key")); !k.isNull();
             k = k.nextSiblingElement(QStringLiteral("Key"))) {
            for (QDomNode c = k.firstChild(); !c.isNull(); c = c.nextSibling()) {
                if (c.isText() && c.nodeValue() == strSource) {
                    // A repeated section and source pair updates the existing key, so the values
                    // of the last such row remain.
                    setValues(k);
                    return true;
                }
            }
        }
        newKey(s);
        return true;
    }
    QDomElement section = pDoc->createElement(QStringLiteral("Section"));
    section.setAttribute(QStringLiteral("Name"), strSection);
    root.appendChild(section);
    newKey(section);
    return true;
}

// Finishes the save and takes ownership: the device is deleted here, so the caller must not use
// its pointer afterwards.
bool RZ7Translator::WriteTranslateDocument(QDomDocument* pDoc, QIODevice* pDevice)
{
    if (!pDoc || !pDevice)
        return false;
    // A file that could not be opened receives nothing.
    if (pDevice->isOpen()) {
        // The stream buffers its output and flushes it when it is destroyed. The enclosing block
        // ends its life before commit, so the whole text has reached the device by then.
        QTextStream stream(pDevice);
        pDoc->save(stream, 4);
    }
    // A QSaveFile is finished with commit, which puts the written file in place of the target;
    // close must not be called on it. Other devices are simply closed.
    if (auto* pSave = qobject_cast<QSaveFile*>(pDevice))
        pSave->commit();
    else
        pDevice->close();
    delete pDevice;
    return true;
}
