-- Settings database of the station: templates, sale items, functions and
-- the version of each table. Many reads take columns by position, so the
-- leading column order of every table is fixed.
CREATE TABLE eFrame (
    eFrameIdNo INTEGER PRIMARY KEY,
    PaperId INTEGER DEFAULT 0,
    GroupName TEXT DEFAULT '',
    Name TEXT DEFAULT '',
    FileName TEXT DEFAULT '',
    Enable INTEGER DEFAULT 1,
    Used INTEGER DEFAULT 0,
    UserDefine INTEGER DEFAULT 0,
    Area TEXT DEFAULT '',
    GroupFolderName TEXT DEFAULT '',
    eFrameSN TEXT DEFAULT '',
    Version INTEGER DEFAULT 0
);

CREATE TABLE IdPhoto (
    IdNo INTEGER PRIMARY KEY,
    PaperId INTEGER DEFAULT 0,
    Region TEXT DEFAULT '',
    Name TEXT DEFAULT '',
    FileName TEXT DEFAULT '',
    mm TEXT DEFAULT '',
    inch TEXT DEFAULT '',
    GroupName TEXT DEFAULT '',
    Id1Width TEXT DEFAULT '',
    Id1Height TEXT DEFAULT '',
    Id2Width TEXT DEFAULT '',
    Id2Height TEXT DEFAULT '',
    IdUnit INTEGER DEFAULT 0,
    UserDefine INTEGER DEFAULT 0,
    Enable INTEGER DEFAULT 1,
    Used INTEGER DEFAULT 0,
    Area TEXT DEFAULT '',
    RegionName TEXT DEFAULT '',
    ApplicationName TEXT DEFAULT '',
    IdSN TEXT DEFAULT '',
    Version INTEGER DEFAULT 0
);

CREATE TABLE Collage (
    CollageIdNo INTEGER PRIMARY KEY,
    PaperId INTEGER DEFAULT 0,
    Name TEXT DEFAULT '',
    FileName TEXT DEFAULT '',
    Enable INTEGER DEFAULT 1,
    Used INTEGER DEFAULT 0,
    CollageSN TEXT DEFAULT '',
    Version INTEGER DEFAULT 0,
    UserDefine INTEGER DEFAULT 0
);

CREATE TABLE ItemTable (
    ItemID TEXT PRIMARY KEY,
    ItemName TEXT DEFAULT '',
    FunctionID INTEGER DEFAULT 0,
    PaperId INTEGER DEFAULT 0,
    GloosyId INTEGER DEFAULT 0,
    SortIndex INTEGER DEFAULT 0,
    Skin TEXT DEFAULT '',
    ItemSN TEXT DEFAULT '',
    Price1 REAL DEFAULT 0,
    Price2 REAL DEFAULT 0,
    Price3 REAL DEFAULT 0,
    Limit1 INTEGER DEFAULT -1,
    Limit2 INTEGER DEFAULT -1,
    Enable INTEGER DEFAULT 1,
    Control_sID INTEGER DEFAULT 0,
    Version INTEGER DEFAULT 0,
    Barcode TEXT DEFAULT '',
    Type INTEGER DEFAULT 0
);

CREATE TABLE FunctionTable (
    FunctionID INTEGER PRIMARY KEY,
    FunctionName TEXT DEFAULT '',
    SortIndex INTEGER DEFAULT 0,
    Skin TEXT DEFAULT '',
    Version INTEGER DEFAULT 0,
    Enable INTEGER DEFAULT 1
);

-- TableID 0 the database as a whole, 1 FunctionTable, 2 ItemTable,
-- 3 Collage, 4 IdPhoto, 5 eFrame.
CREATE TABLE DBVersion (
    TableID INTEGER PRIMARY KEY,
    Version INTEGER DEFAULT 0
);
INSERT INTO DBVersion (TableID, Version) VALUES (0, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (1, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (2, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (3, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (4, 1);
INSERT INTO DBVersion (TableID, Version) VALUES (5, 1);

-- The templates the station ships, so a fresh station's chooser offers them.
INSERT INTO eFrame (PaperId, GroupName, GroupFolderName, Name, FileName, UserDefine, Version)
    VALUES (1, 'Season', 'Season', 'seasons_4603', 'seasons_4603.kvs', 0, 1);
INSERT INTO IdPhoto (PaperId, Area, Region, RegionName, Name, ApplicationName, mm, inch, GroupName,
                     Id1Width, Id1Height, IdUnit, UserDefine, FileName, Version)
    VALUES (1, 'America', 'US', 'USA', '35x53mm', 'Passport', '35x53mm', '1.38x2.09', '1x4',
            '35', '53', 0, 0, '35x53_1x4.kvs', 1);
