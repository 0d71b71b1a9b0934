-- Printer database of the station: one row per printer the station has known.
-- Whole-number columns carry integer affinity, so '1' and 1 compare equal.
CREATE TABLE Printer (
    PrinterIdNo INTEGER PRIMARY KEY,
    PrinterName TEXT DEFAULT '',
    Enable INTEGER DEFAULT 1,
    RibbonType INTEGER DEFAULT 0,
    P4x6 INTEGER DEFAULT 0,
    P5x7 INTEGER DEFAULT 0,
    P6x8 INTEGER DEFAULT 0,
    P6x9 INTEGER DEFAULT 0,
    P35x5 INTEGER DEFAULT 0,
    P8x10 INTEGER DEFAULT 0,
    P8x12 INTEGER DEFAULT 0,
    Brightness INTEGER DEFAULT 0,
    Contrast INTEGER DEFAULT 0,
    Sharpness INTEGER DEFAULT 0,
    Saturation INTEGER DEFAULT 0,
    Cyan INTEGER DEFAULT 0,
    Magenta INTEGER DEFAULT 0,
    Yellow INTEGER DEFAULT 0,
    Gamma REAL DEFAULT 1.0,
    EdgeSharpEnable INTEGER DEFAULT 0,
    VidPid TEXT DEFAULT '',
    SerialNum_40 VARCHAR(40) DEFAULT '',
    PrintMode INTEGER DEFAULT 1
);
CREATE INDEX PrinterSerial ON Printer (SerialNum_40);

CREATE TABLE DBVersion (
    TableID INTEGER PRIMARY KEY,
    Version INTEGER DEFAULT 0
);
INSERT INTO DBVersion (TableID, Version) VALUES (0, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (1, 1);
