// The record object's settings: construction, folders, and the back-end,
// price and tax sections of N480BackendSet.xml.

#include "CRecordData.h"

#include "CStationTool.h"
#include "CursorDisplay.h"
#include "KVTool5.h"
#include "PriceTiers.h"
#include "TesselPlaces.h"

#include <QDomDocument>
#include <QReadLocker>
#include <QStringList>
#include <QWriteLocker>

namespace {

// A key's value, or the default when the section or key is missing.
QString Read(CKVTool5& tool, QDomDocument* pDoc, const char* section, const char* key, const char* def)
{
    QString value;
    tool.ReadProfile(QString::fromLatin1(section), QString::fromLatin1(key), value, QString::fromLatin1(def), pDoc);
    return value;
}

// A decimal whole number; anything else gives 0.
int Number(const QString& value)
{
    // A key that is present but unreadable ends up as 0, not as the default: a missing
    // FileKeepPeriodDay gives 180, while "18x" gives 0.
    bool ok = false;
    const int n = value.toInt(&ok, 10);
    return ok ? n : 0;
}

// "hh:mm": the text split at every ":", hours and minutes from the first
// two parts. Out-of-range parts, and a text without a minutes part, give a
// null time.
QTime TimeOfDay(const QString& value)
{
    // Parts after the second are ignored, so "07:30:15" gives 07:30. A part that is no number
    // counts as 0, so "ab:30" gives 00:30, whereas "24:00" gives a null time.
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return QTime();
    const int h = Number(parts.at(0));
    const int m = Number(parts.at(1));
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return QTime();
    return QTime(h, m, 0, 0);
}

// QString::toFloat reads the C locale whatever the system's, so the decimal sign must be a point:
// "5.5" is read, "5,5" gives 0.
float DecimalF(const QString& value)
{
    bool ok = false;
    const float f = value.toFloat(&ok);
    return ok ? f : 0.0f;
}

} // namespace

// Nothing is loaded here. Until LoadBackendSettings runs the price lists are empty and
// GetUnitPrice returns 0.
CRecordData::CRecordData(C837MiniLab* pOwner)
    : m_pOwner(pOwner)
{
}

CRecordData::~CRecordData()
{
    ReleaseSettingsBlock();
}

// Empties the values but leaves the object usable: a price asked for afterwards is 0, because the
// lists have no entries.
void CRecordData::ReleaseSettingsBlock()
{
    // The settings part goes from its last member to its first, under the
    // lock the print threads copy the price lists under.
    QWriteLocker locker(&m_settingsLock);
    m_strAppFolder.clear();
    m_strHomeFolder.clear();
    m_TaxInfo = MINILAB_TAX_INFO();
    m_lstIdPhotoPrice.clear();
    m_lstFunPhotoPrice.clear();
    m_lstPhotoPrice.clear();
    m_strDataIntervalSymbol.clear();
    m_strExportFolder.clear();
    m_strStoreCode.clear();
    m_strStoreName.clear();
}

void CRecordData::SetPaths(QString strAppFolder, QString strHomeFolder)
{
    m_strAppFolder = strAppFolder;
    m_strHomeFolder = strHomeFolder;
}

// The file is parsed once and the four readers share the document. Each falls back on its own
// defaults for missing keys and none relies on a member set by another, so their order is free.
void CRecordData::LoadBackendSettings()
{
    // The per-user data folder stands for "<home>/Application Data/Kelv/Tessel".
    const QString strFile = tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml");
    QDomDocument doc;
    CKVTool5 tool;
    tool.InitialReadProfile(&doc, strFile);
    ReadSystemInfo(&doc);
    ReadStoreInfo(&doc);
    ReadLogSettings(&doc);
    LoadPriceSettings(&doc);
}

void CRecordData::ReadSystemInfo(QDomDocument* pDoc)
{
    CKVTool5 tool;
    // Only the exact text "1" shows the cursor; any other value hides it.
    const bool bShowMouse = Read(tool, pDoc, "SystemInfo", "ShowMouse", "1") == QLatin1String("1");
    tessel::ShowCursor(bShowMouse);
    m_byMeasureUnit = static_cast<unsigned char>(Number(Read(tool, pDoc, "SystemInfo", "MeasureUnit", "0")));
    m_byDateType = static_cast<unsigned char>(Number(Read(tool, pDoc, "SystemInfo", "DateType", "9")));
}

void CRecordData::ReadStoreInfo(QDomDocument* pDoc)
{
    CKVTool5 tool;
    m_strStoreName = Read(tool, pDoc, "StoreInfo", "StoreName", "");
    m_strStoreCode = Read(tool, pDoc, "StoreInfo", "StoreCode", "001");
    // The test runs the other way from ShowMouse: anything except "0" switches the business day
    // on.
    m_boEnableBusinessDay = Read(tool, pDoc, "StoreInfo", "EnableBusinessDay", "0") != QLatin1String("0");
    // When the business day is off the time keeps its former value, so it means something only
    // together with the flag.
    if (m_boEnableBusinessDay)
        m_tmBusinessDayTime = TimeOfDay(Read(tool, pDoc, "StoreInfo", "BusinessDayTime", "00:00"));
}

void CRecordData::ReadLogSettings(QDomDocument* pDoc)
{
    CKVTool5 tool;
    m_strExportFolder = Read(tool, pDoc, "LogData", "ExportFolder", "");
    m_byExportPeriodUnit = static_cast<unsigned char>(Number(Read(tool, pDoc, "LogData", "ExportPeriodUnit", "1")));
    m_byExportPeriodDay = static_cast<unsigned char>(Number(Read(tool, pDoc, "LogData", "ExportPeriodDay", "1")));
    m_strDataIntervalSymbol = Read(tool, pDoc, "LogData", "DataIntervalSymbol", ",");
    m_iFileKeepPeriodDay = Number(Read(tool, pDoc, "LogData", "FileKeepPeriodDay", "180"));
    m_iKeepPeriodDay = Number(Read(tool, pDoc, "LogData", "KeepPeriodDay", "365"));
    // With a business day in use, the export runs at the time that day starts and the log's own
    // time is ignored. The switch is read from the document again, not from the member, so this
    // reader does not depend on ReadStoreInfo.
    if (Read(tool, pDoc, "StoreInfo", "EnableBusinessDay", "0") == QLatin1String("0"))
        m_tmExportTime = TimeOfDay(Read(tool, pDoc, "LogData", "ExportLogInSpecificTime", "00:00"));
    else
        m_tmExportTime = TimeOfDay(Read(tool, pDoc, "StoreInfo", "BusinessDayTime", "00:00"));
}

// Everything is gathered in local variables first and handed over at the end, so print threads
// never meet half-loaded prices.
void CRecordData::LoadPriceSettings(QDomDocument* pDoc)
{
    CKVTool5 tool;
    // The three price lists, five paper sizes each, from the price sections
    // of the application ids 1 (photo prints), 4 (ID photos) and 7 (fun
    // photos), read by the records module's tier reader.
    static const unsigned char kKinds[3] = {1, 4, 7};
    QList<MINILAB_PRICE_INFO> lists[3];
    for (int s = 0; s < 3; ++s) {
        // Sizes are appended in order from 1, so size n sits at position n - 1. GetUnitPrice finds
        // entries by that position and never looks at iPaperIndex; skipping a size here would
        // shift the prices of those after it.
        for (unsigned char size = 1; size <= 5; ++size) {
            tessel::records::PriceTiers tiers;
            tessel::records::ReadPriceTiers(kKinds[s], size, &tiers, pDoc);
            MINILAB_PRICE_INFO info;
            info.iPaperIndex = size;
            // Three prices need only two limits: the third price covers whatever exceeds the
            // second limit.
            info.dUnitPrice = tiers.dPrice1;
            info.iQuantityMax = tiers.iLimit1;
            info.dUnitPrice2 = tiers.dPrice2;
            info.iQuantityMax2 = tiers.iLimit2;
            info.dUnitPrice3 = tiers.dPrice3;
            lists[s].append(info);
        }
    }

    MINILAB_TAX_INFO tax;
    // Stored as the opposite of the key: "1", also the default, means prices contain the tax, and
    // any other text means it is added on top.
    tax.bTaxExclusive = Read(tool, pDoc, "TaxDlg", "Tax_Inclusive", "1") != QLatin1String("1");
    tax.strTax1Name = Read(tool, pDoc, "TaxDlg", "Tax1_Name", "TAX");
    tax.fTax1Percent = DecimalF(Read(tool, pDoc, "TaxDlg", "Tax1_Percent", "0"));
    // A tax at 0 percent loses its name; an unreadable percentage also reads as 0 and ends up
    // here.
    if (tax.fTax1Percent == 0.0f)
        tax.strTax1Name = QString();
    tax.bEnableTax2 = Read(tool, pDoc, "TaxDlg", "EnableTax2", "0") != QLatin1String("0");
    if (tax.bEnableTax2) {
        // The default 0 is not compound, so ComputeTaxOn then takes both taxes on the net amount.
        tax.byPriceCalcMethod =
            static_cast<unsigned char>(Number(Read(tool, pDoc, "TaxDlg", "PriceCaculateMethod", "0")));
        tax.strTax2Name = Read(tool, pDoc, "TaxDlg", "Tax2_Name", "PST");
        tax.fTax2Percent = DecimalF(Read(tool, pDoc, "TaxDlg", "Tax2_Percent", "00.00"));
        if (tax.fTax2Percent == 0.0f)
            tax.strTax2Name = QString();
    } else {
        tax.byPriceCalcMethod = 0;
        tax.strTax2Name = QString();
        tax.fTax2Percent = 0.0f;
    }
    // The decimals and rounding method must be read before the surcharge, which is rounded with
    // them below.
    tax.iTaxDecimalNum = Number(Read(tool, pDoc, "TaxDlg", "TaxDecimalNum", "2"));
    tax.byTaxDecimalRoundMethod =
        static_cast<unsigned char>(Number(Read(tool, pDoc, "TaxDlg", "TaxDecimalRoundMethod", "1")));
    tax.bEnableSurcharge = Read(tool, pDoc, "TaxDlg", "EnableSurcharge", "0") != QLatin1String("0");
    if (tax.bEnableSurcharge)
        tax.fSurcharge = CStationTool::RoundPrice(DecimalF(Read(tool, pDoc, "TaxDlg", "Surcharge", "00.00")),
                                                  tax.byTaxDecimalRoundMethod, tax.iTaxDecimalNum);
    else
        tax.fSurcharge = 0.0f;

    // The lock covers only these assignments, not the reading of the document, so pricing is held
    // up briefly. Lists and tax change together.
    QWriteLocker lock(&m_settingsLock);
    m_lstPhotoPrice = lists[0];
    m_lstIdPhotoPrice = lists[1];
    m_lstFunPhotoPrice = lists[2];
    m_TaxInfo = tax;
}

// Returns a copy, so the caller can go on using it after the lock is released and a reload does
// not alter it midway.
MINILAB_TAX_INFO CRecordData::TaxInfo() const
{
    QReadLocker lock(&m_settingsLock);
    return m_TaxInfo;
}

// Gathers the settings into one value for the log export. The business day's date is left null,
// and the home folder is the caller's argument, not the one given to SetPaths.
MINILAB_LOG_EXPORT_INFO CRecordData::LogExportInfo(const QString& strHomeFolder) const
{
    MINILAB_LOG_EXPORT_INFO info;
    info.boEnableBusinessDay = m_boEnableBusinessDay;
    info.dtBusinessDay = QDate();
    info.tmBusinessDayTime = m_tmBusinessDayTime;
    info.strExportFolder = m_strExportFolder;
    info.byExportPeriodUnit = m_byExportPeriodUnit;
    info.byExportPeriodDay = m_byExportPeriodDay;
    info.strDataIntervalSymbol = m_strDataIntervalSymbol;
    info.iFileKeepPeriodDay = m_iFileKeepPeriodDay;
    info.iKeepPeriodDay = m_iKeepPeriodDay;
    info.tmExportTime = m_tmExportTime;
    info.strStoreName = m_strStoreName;
    info.strStoreCode = m_strStoreCode;
    info.byDateType = m_byDateType;
    info.byMeasureUnit = m_byMeasureUnit;
    info.strHomeFolder = strHomeFolder;
    return info;
}

float CRecordData::GetUnitPrice(unsigned char byApplicationId, unsigned char byPaperIndex, short shQuantity)
{
    QReadLocker lock(&m_settingsLock);
    const QList<MINILAB_PRICE_INFO>* pList = nullptr;
    // Each kind has its own list, matching the three ids loaded by LoadPriceSettings; any other
    // kind is priced at 0.
    switch (byApplicationId) {
    case 1: pList = &m_lstPhotoPrice; break;
    case 4: pList = &m_lstIdPhotoPrice; break;
    case 7: pList = &m_lstFunPhotoPrice; break;
    default: return 0.0f;
    }
    // Paper index 0 becomes position 255, past every list.
    const unsigned char position = static_cast<unsigned char>(byPaperIndex - 1);
    if (position >= pList->size())
        return 0.0f;
    const MINILAB_PRICE_INFO& info = pList->at(position);
    // The quantity picks one price for all the prints, with limits inclusive and -1 meaning no
    // limit. With prices 3, 2 and 1 and limits 50 and 100, 50 prints cost 3 each, 51 cost 2 each
    // and 101 cost 1 each. A first limit of -1 means the other two prices are never reached.
    const int q = shQuantity;
    if (info.iQuantityMax == -1 || q <= info.iQuantityMax)
        return static_cast<float>(info.dUnitPrice);
    if (info.iQuantityMax2 == -1 || q <= info.iQuantityMax2)
        return static_cast<float>(info.dUnitPrice2);
    return static_cast<float>(info.dUnitPrice3);
}
