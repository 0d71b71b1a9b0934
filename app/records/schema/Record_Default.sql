-- Record database of the station: orders, service lines, diagnosis rows and
-- operations. The record copy and the daily export read rows by position,
-- so the leading column order of every table is fixed. Identifiers are the
-- tables' integer primary keys; Export flags default to 0.
CREATE TABLE OrderTable (
    OrderId INTEGER PRIMARY KEY,
    PaymentId INTEGER DEFAULT 1,
    Price REAL DEFAULT 0,
    Year INTEGER DEFAULT 0,
    Month INTEGER DEFAULT 0,
    Day INTEGER DEFAULT 0,
    Hour INTEGER DEFAULT 0,
    Minute INTEGER DEFAULT 0,
    Tax1 REAL DEFAULT 0,
    Tax1Name TEXT DEFAULT '',
    Tax2 REAL DEFAULT 0,
    Tax2Name TEXT DEFAULT '',
    Tax3 REAL DEFAULT 0,
    Surcharge REAL DEFAULT 0,
    PriceWithoutTax REAL DEFAULT 0,
    Adjust REAL DEFAULT 0,
    Business_Year INTEGER DEFAULT 0,
    Business_Month INTEGER DEFAULT 0,
    Business_Day INTEGER DEFAULT 0,
    TotalTax REAL DEFAULT 0,
    Export INTEGER DEFAULT 0,
    Second INTEGER DEFAULT 0,
    NetAdjust INTEGER DEFAULT 0,
    RealTimeSN TEXT DEFAULT '',
    OrderSN VARCHAR DEFAULT '',
    CustomerNo TEXT DEFAULT '',
    Refund INTEGER DEFAULT 0,
    RefundSN TEXT DEFAULT '',
    Ribbon4x6_1Paper4x6 INTEGER DEFAULT 0,
    Ribbon5x7_1Paper5x7 INTEGER DEFAULT 0,
    Ribbon6x8_1Paper6x8 INTEGER DEFAULT 0,
    Ribbon6x8_2Paper4x6 INTEGER DEFAULT 0,
    Ribbon6x8_1Paper4x6 INTEGER DEFAULT 0,
    Ribbon6x9_1Paper6x9 INTEGER DEFAULT 0,
    Ribbon6x9_1Paper6x8 INTEGER DEFAULT 0,
    Ribbon6x9_2Paper4x6 INTEGER DEFAULT 0,
    Ribbon6x9_1Paper4x6 INTEGER DEFAULT 0,
    Bonus INTEGER DEFAULT 0,
    OrderType INTEGER DEFAULT 0,
    Platform INTEGER DEFAULT 0
);

CREATE TABLE ServiceTable (
    ServiceId INTEGER PRIMARY KEY,
    OrderId INTEGER DEFAULT 0,
    ApplicationId INTEGER DEFAULT 0,
    PaperId INTEGER DEFAULT 0,
    Quantity INTEGER DEFAULT 0,
    Price REAL DEFAULT 0,
    RealQuantity INTEGER DEFAULT 0,
    UnitPrice REAL DEFAULT 0,
    ItemID INTEGER,
    SelNo TEXT DEFAULT '',
    ItemSN VARCHAR DEFAULT '',
    Matte INTEGER DEFAULT 0,
    DiscountPrice REAL DEFAULT 0,
    Source TEXT DEFAULT '',
    Barcode TEXT DEFAULT '',
    GloosyId INTEGER DEFAULT 0,
    FunctionID INTEGER DEFAULT 0,
    NewItemID TEXT DEFAULT '',
    PromoPrice REAL DEFAULT 0,
    PromoQuantity INTEGER DEFAULT 0,
    PromoType INTEGER DEFAULT 0,
    Promo_ItemID TEXT DEFAULT '',
    Fin_Flag INTEGER DEFAULT 0
);
CREATE INDEX ServiceOrder ON ServiceTable (OrderId);

CREATE TABLE Diagnosis_Table (
    DiagnosisId INTEGER PRIMARY KEY,
    DiagnosisTypeId INTEGER DEFAULT 0,
    Year INTEGER DEFAULT 0,
    Month INTEGER DEFAULT 0,
    Day INTEGER DEFAULT 0,
    Hour INTEGER DEFAULT 0,
    Minute INTEGER DEFAULT 0,
    Export INTEGER DEFAULT 0,
    Second INTEGER DEFAULT 0
);

CREATE TABLE Print_Diagnosis_Table (
    PrintErrorId INTEGER PRIMARY KEY,
    DiagnosisId INTEGER DEFAULT 0,
    PrintErrorCode INTEGER DEFAULT 0,
    ServiceId INTEGER DEFAULT 0,
    ErrorPage INTEGER DEFAULT 0,
    ClearTypeId INTEGER DEFAULT 0,
    SystemCodeId INTEGER DEFAULT 0
);

CREATE TABLE System_Diagnosis_Table (
    SystemDiagnosisId INTEGER PRIMARY KEY,
    DiagnosisId INTEGER DEFAULT 0,
    SystemCodeId INTEGER DEFAULT 0,
    SubCode INTEGER DEFAULT 0,
    Note TEXT DEFAULT ''
);

CREATE TABLE OperationTable (
    OperationLocalID INTEGER PRIMARY KEY,
    Operation TEXT DEFAULT '',
    IfAppend INTEGER DEFAULT 0,
    Export INTEGER DEFAULT 0
);

CREATE TABLE RepairServiceTable (
    ServiceId INTEGER PRIMARY KEY,
    VendorId INTEGER DEFAULT 0,
    StationCode TEXT DEFAULT '',
    WorkItem TEXT DEFAULT '',
    Status TEXT DEFAULT '',
    CheckInTime TEXT DEFAULT '',
    CheckOutTime TEXT DEFAULT '',
    PrintTime TEXT DEFAULT '',
    Note TEXT DEFAULT '',
    ServiceNo TEXT DEFAULT '',
    Export INTEGER DEFAULT 0
);

CREATE TABLE AdvertisementTable (
    RefFileId TEXT DEFAULT '',
    PrintDate TEXT DEFAULT '',
    Export INTEGER DEFAULT 0
);

-- TableID 0 the database as a whole (names backups), 2 the layout of
-- ServiceTable; 1, 3, 4 and 5 take part in the newer-than-default test.
CREATE TABLE DBVersion (
    TableID INTEGER PRIMARY KEY,
    Version INTEGER DEFAULT 0
);
INSERT INTO DBVersion (TableID, Version) VALUES (0, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (1, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (2, 2);
INSERT INTO DBVersion (TableID, Version) VALUES (3, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (4, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (5, 1);
