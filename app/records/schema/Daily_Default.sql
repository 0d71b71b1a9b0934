-- Daily database: a self-contained copy of one export run's records. Dates
-- are texts, order identifiers are made from the order's time, and the
-- identity columns are filled once by the record stamping. The stamped
-- identifiers are texts (prefix and former value), so the order and
-- diagnosis identifiers are texts everywhere: a store code with a leading
-- zero keeps it.
CREATE TABLE OrderTable (
    OrderId TEXT,
    PaymentId INTEGER DEFAULT 0,
    Price REAL DEFAULT 0,
    Tax1 REAL DEFAULT 0,
    Tax1Name TEXT DEFAULT '',
    Tax2 REAL DEFAULT 0,
    Tax2Name TEXT DEFAULT '',
    Tax3 REAL DEFAULT 0,
    Surcharge REAL DEFAULT 0,
    PriceWithoutTax REAL DEFAULT 0,
    Adjust REAL DEFAULT 0,
    TotalTax REAL DEFAULT 0,
    SystemDayTime TEXT DEFAULT '',
    BusinessDayTime TEXT DEFAULT '',
    NetAdjust INTEGER DEFAULT 0,
    RealTimeSN TEXT DEFAULT '',
    Refund INTEGER DEFAULT 0,
    RefundSN TEXT DEFAULT '',
    Ribbon4x6_1Paper4x6 TEXT DEFAULT '',
    Ribbon5x7_1Paper5x7 TEXT DEFAULT '',
    Ribbon6x8_1Paper6x8 TEXT DEFAULT '',
    Ribbon6x8_2Paper4x6 TEXT DEFAULT '',
    Ribbon6x8_1Paper4x6 TEXT DEFAULT '',
    Ribbon6x9_1Paper6x9 TEXT DEFAULT '',
    Ribbon6x9_1Paper6x8 TEXT DEFAULT '',
    Ribbon6x9_2Paper4x6 TEXT DEFAULT '',
    Ribbon6x9_1Paper4x6 TEXT DEFAULT '',
    Bonus INTEGER DEFAULT 0,
    OrderType INTEGER DEFAULT 0,
    Platform INTEGER DEFAULT 0,
    MacAddress TEXT DEFAULT '',
    StoreCode TEXT DEFAULT '',
    MachineCode TEXT DEFAULT '',
    StoreID TEXT DEFAULT ''
);

CREATE TABLE ServiceTable (
    ServiceId INTEGER DEFAULT 0,
    OrderId TEXT DEFAULT '',
    ApplicationId INTEGER DEFAULT 0,
    PaperId INTEGER DEFAULT 0,
    Quantity INTEGER DEFAULT 0,
    Price REAL DEFAULT 0,
    RealQuantity INTEGER DEFAULT 0,
    UnitPrice REAL DEFAULT 0,
    ItemID INTEGER,
    NewItemID TEXT DEFAULT '',
    SelNo TEXT DEFAULT '',
    ItemSN TEXT DEFAULT '',
    Source TEXT DEFAULT '',
    Promo_ItemID TEXT DEFAULT '',
    Fin_Flag INTEGER DEFAULT 0
);

CREATE TABLE RepairServiceTable (
    VendorId INTEGER DEFAULT 0,
    StationCode TEXT DEFAULT '',
    WorkItem TEXT DEFAULT '',
    Status TEXT DEFAULT '',
    CheckInTime TEXT DEFAULT '',
    CheckOutTime TEXT DEFAULT '',
    PrintTime TEXT DEFAULT '',
    ServiceNo TEXT DEFAULT ''
);

CREATE TABLE AdvertisementTable (
    REFNO TEXT DEFAULT '',
    FILEID TEXT DEFAULT '',
    PRINTDATE TEXT DEFAULT ''
);

CREATE TABLE Diagnosis_Table (
    DiagnosisId TEXT,
    DiagnosisTypeId INTEGER DEFAULT 0,
    Year INTEGER DEFAULT 0,
    Month INTEGER DEFAULT 0,
    Day INTEGER DEFAULT 0,
    Hour INTEGER DEFAULT 0,
    Minute INTEGER DEFAULT 0,
    Export INTEGER DEFAULT 0,
    Second INTEGER DEFAULT 0,
    MacAddress TEXT DEFAULT '',
    StoreCode TEXT DEFAULT '',
    MachineCode TEXT DEFAULT '',
    StoreID TEXT DEFAULT ''
);

CREATE TABLE Print_Diagnosis_Table (
    PrintErrorId INTEGER DEFAULT 0,
    DiagnosisId TEXT DEFAULT '',
    PrintErrorCode INTEGER DEFAULT 0,
    ServiceId INTEGER DEFAULT 0,
    ErrorPage INTEGER DEFAULT 0,
    ClearTypeId INTEGER DEFAULT 0,
    SystemCodeId INTEGER DEFAULT 0,
    OrderId TEXT DEFAULT ''
);

CREATE TABLE System_Diagnosis_Table (
    SystemDiagnosisId INTEGER DEFAULT 0,
    DiagnosisId TEXT DEFAULT '',
    SystemCodeId INTEGER DEFAULT 0,
    SubCode INTEGER DEFAULT 0,
    Note TEXT DEFAULT ''
);

CREATE TABLE OperationTable (
    OperationLocalID INTEGER DEFAULT 0,
    Operation TEXT DEFAULT '',
    IfAppend INTEGER DEFAULT 0,
    Export INTEGER DEFAULT 0,
    MacAddress TEXT DEFAULT '',
    StoreCode TEXT DEFAULT '',
    MachineCode TEXT DEFAULT '',
    StoreID TEXT DEFAULT ''
);
