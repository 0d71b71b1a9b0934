-- Parameter database: the main program only creates it from its default.
CREATE TABLE Parameter (
    Name TEXT PRIMARY KEY,
    Value TEXT DEFAULT ''
);
