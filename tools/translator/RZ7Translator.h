#ifndef RZ7TRANSLATOR_H
#define RZ7TRANSLATOR_H

// The translation editor's main window: the sections of the reference
// translation file on the left with a picture of the chosen window below
// them, every text of the file as a row of the table on the right. The user
// types translations, picks a font and a size per text, imports an existing
// translation of the same application and saves a new translation file.

#include <QDomDocument>
#include <QMainWindow>
#include <QMap>
#include <QString>

class QFile;
class QFileDevice;
class QFontComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QIODevice;
class QListWidget;
class QSplitter;
class QTableWidget;
class QTimer;

namespace Ui {
class RZ7Translator;
}

class RZ7Translator : public QMainWindow
{
    Q_OBJECT

public:
    explicit RZ7Translator(QWidget* parent = nullptr);
    ~RZ7Translator() override;

    // The suffix of the editor's own interface-text file for the system
    // locale's language ("_jap", "_sch", ...; "_eng" for any other).
    static QString GetLanguageSuffix();
    static QString GetLanguageSuffix(const QLocale& locale);

    void ShowSectionImage(const QString& strSection);

    bool LoadDefaultTranslateFile();
    void ImportTranslateFile(const QString& strPath);
    int FindTranslateRow(const QString& strSource, const QString& strSection);
    void SaveTranslateFile(const QString& strPath);
    bool InitialTranslateDocument(QDomDocument* pDoc, const QString& strPath, QFileDevice** ppFile);
    bool AddTranslateEntry(const QString& strSection, const QString& strSource, const QString& strData,
                           const QString& strFont, const QString& strFontSize, QDomDocument* pDoc, QFileDevice* pFile);
    bool WriteTranslateDocument(QDomDocument* pDoc, QIODevice* pDevice);
    void ApplyFontComboText();

    // For the tests: the widgets the window builds.
    QListWidget* sectionList() const { return m_pListWidget; }
    QTableWidget* table() const { return m_pTableWidget; }
    QGraphicsView* pictureView() const { return m_pGraphicsView; }
    QGraphicsPixmapItem* pictureItem() const { return m_pPixmapItem; }
    QFontComboBox* fontChooser() const { return m_pFontComboBox; }
    QSplitter* horizontalSplitter() const { return m_pHSplitter; }
    QSplitter* verticalSplitter() const { return m_pVSplitter; }
    QTimer* exitTimer() const { return m_pExitTimer; }
    QString application() const { return m_strAp; }

protected:
    void changeEvent(QEvent* e) override;

private slots:
    void OnImport();
    void OnSave();
    void OnExit();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomFit();
    void OnListWidgetSelectionChange();
    void OnTableWidgetcellPressed(int iRow, int iColumn);
    void OnFontComboBoxcurrentIndexChanged(const QString& text);
    void OnTableWidgetcellChanged(int iRow, int iColumn);

private:
    void BuildActions(QDomDocument* pSkin);
    void ReadSettings(int iScreenWidth, int iScreenHeight);
    void WriteSettings();
    void FillRow(int iRow, const QString& strSection, const QString& strSource, const QDomElement& key);
    static QString ProgramFolder();

    Ui::RZ7Translator* m_pUi;
    QListWidget* m_pListWidget;
    QGraphicsView* m_pGraphicsView;
    QGraphicsPixmapItem* m_pPixmapItem;
    QGraphicsScene* m_pGraphicsScene;
    QTableWidget* m_pTableWidget;
    QMap<QString, QString> m_mapSectionImage;
    QTimer* m_pExitTimer;
    QString m_strAp;
    QFontComboBox* m_pFontComboBox;
    int m_iRow;
    int m_iColumn;
    bool m_boFontComboActive;
    bool m_boReady;

    QSplitter* m_pVSplitter = nullptr;
    QSplitter* m_pHSplitter = nullptr;
};

#endif
