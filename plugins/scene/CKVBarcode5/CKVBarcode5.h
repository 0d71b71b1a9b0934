#ifndef CKV_BARCODE5_H
#define CKV_BARCODE5_H

// The barcode document: a text rendered as a Code 128 barcode. Layer items
// of document type 8 create it by name ("/CKVBarcode5"), show its image
// (slot 13), and have it write and read its own record at the file's
// current position (slots 91 and 92). Its virtual order is a binary
// interface; the reserved slots keep those three at their places.

#include "KvDllBase5.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>

class QFile;

#define KV_BARCODE_RESERVED(n) virtual int Reserved##n() { return 0; }

class CKVBarcode5 : public QObject, public CKvDllBase5
{
    Q_OBJECT

public:
    explicit CKVBarcode5(void* hDll);
    ~CKVBarcode5() override;

    // Slot 12: sets the text; 1, 0 when it did not change, -2 when it
    // cannot be encoded as Code 128 (the old text and image stay).
    virtual int SetBarcodeText(QString strText);
    // Slot 13: the rendered barcode, black bars on white; a null image
    // while there is no text.
    virtual QImage GetImage();
    KV_BARCODE_RESERVED(14) KV_BARCODE_RESERVED(15) KV_BARCODE_RESERVED(16) KV_BARCODE_RESERVED(17)
    KV_BARCODE_RESERVED(18) KV_BARCODE_RESERVED(19) KV_BARCODE_RESERVED(20) KV_BARCODE_RESERVED(21)
    KV_BARCODE_RESERVED(22) KV_BARCODE_RESERVED(23) KV_BARCODE_RESERVED(24) KV_BARCODE_RESERVED(25)
    KV_BARCODE_RESERVED(26) KV_BARCODE_RESERVED(27) KV_BARCODE_RESERVED(28) KV_BARCODE_RESERVED(29)
    KV_BARCODE_RESERVED(30) KV_BARCODE_RESERVED(31) KV_BARCODE_RESERVED(32) KV_BARCODE_RESERVED(33)
    KV_BARCODE_RESERVED(34) KV_BARCODE_RESERVED(35) KV_BARCODE_RESERVED(36) KV_BARCODE_RESERVED(37)
    KV_BARCODE_RESERVED(38) KV_BARCODE_RESERVED(39) KV_BARCODE_RESERVED(40) KV_BARCODE_RESERVED(41)
    KV_BARCODE_RESERVED(42) KV_BARCODE_RESERVED(43) KV_BARCODE_RESERVED(44) KV_BARCODE_RESERVED(45)
    KV_BARCODE_RESERVED(46) KV_BARCODE_RESERVED(47) KV_BARCODE_RESERVED(48) KV_BARCODE_RESERVED(49)
    KV_BARCODE_RESERVED(50) KV_BARCODE_RESERVED(51) KV_BARCODE_RESERVED(52) KV_BARCODE_RESERVED(53)
    KV_BARCODE_RESERVED(54) KV_BARCODE_RESERVED(55) KV_BARCODE_RESERVED(56) KV_BARCODE_RESERVED(57)
    KV_BARCODE_RESERVED(58) KV_BARCODE_RESERVED(59) KV_BARCODE_RESERVED(60) KV_BARCODE_RESERVED(61)
    KV_BARCODE_RESERVED(62) KV_BARCODE_RESERVED(63) KV_BARCODE_RESERVED(64) KV_BARCODE_RESERVED(65)
    KV_BARCODE_RESERVED(66) KV_BARCODE_RESERVED(67) KV_BARCODE_RESERVED(68) KV_BARCODE_RESERVED(69)
    KV_BARCODE_RESERVED(70) KV_BARCODE_RESERVED(71) KV_BARCODE_RESERVED(72) KV_BARCODE_RESERVED(73)
    KV_BARCODE_RESERVED(74) KV_BARCODE_RESERVED(75) KV_BARCODE_RESERVED(76) KV_BARCODE_RESERVED(77)
    KV_BARCODE_RESERVED(78) KV_BARCODE_RESERVED(79) KV_BARCODE_RESERVED(80) KV_BARCODE_RESERVED(81)
    KV_BARCODE_RESERVED(82) KV_BARCODE_RESERVED(83) KV_BARCODE_RESERVED(84) KV_BARCODE_RESERVED(85)
    KV_BARCODE_RESERVED(86) KV_BARCODE_RESERVED(87) KV_BARCODE_RESERVED(88) KV_BARCODE_RESERVED(89)
    KV_BARCODE_RESERVED(90)
    // Slot 91: writes the record (1, -1 after a message, -2 null file).
    virtual int Save(QFile* pFile);
    // Slot 92: reads the record (1, -1 after a message, -2 null file).
    virtual int Load(QFile* pFile);
    // Slot 93: the text.
    virtual QString GetBarcodeText();
    // Slot 94: the module width in pixels (1 to 20, default 2); 1, -2 out of range.
    virtual int SetModuleWidth(int iModuleWidth);
    // Slot 95: the bar height in pixels (8 to 2000, default 80); 1, -2 out of range.
    virtual int SetBarHeight(int iBarHeight);

signals:
    void BarcodeContentChange();

private:
    int Render();

    QString m_strText;
    int m_iModuleWidth;
    int m_iBarHeight;
    QImage m_clImage;
};

#endif
