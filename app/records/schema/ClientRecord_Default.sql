-- Client record database of an order folder, read by the print-job manager.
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
    OrderSN VARCHAR DEFAULT '',
    OrderType INTEGER DEFAULT 0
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
    Matte INTEGER DEFAULT 0
);
CREATE INDEX ServiceOrder ON ServiceTable (OrderId);

CREATE TABLE ImageTable (
    ImageId INTEGER PRIMARY KEY,
    ServiceId INTEGER DEFAULT 0,
    ImagePath TEXT DEFAULT '' UNIQUE,
    Copy INTEGER DEFAULT 0,
    ImgWidth INTEGER DEFAULT 0,
    ImgHeight INTEGER DEFAULT 0
);
