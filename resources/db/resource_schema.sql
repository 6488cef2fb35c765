-- Schema of the resource database "ResourceSys.db" beside the program. The
-- client recognises the file by its table TMatrix.

BEGIN;

CREATE TABLE TMatrix (
    LSH INTEGER PRIMARY KEY AUTOINCREMENT
);

COMMIT;
