// Creates an empty template database from a schema file of SQL statements.
// Usage: tanvo_mktemplate <schema.sql> <output database>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s schema.sql output\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream sql;
    sql << in.rdbuf();

    // Build under a temporary name, so a failing schema leaves an existing output untouched.
    const std::string tmp = std::string(argv[2]) + ".part";
    // A leftover from an interrupted run would be opened as an existing database, and its tables
    // would clash with the schema's.
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", tmp.c_str());
        return 1;
    }
    char* err = nullptr;
    // One transaction spares a commit per statement; the schema must not contain its own BEGIN.
    const std::string script = "BEGIN;\n" + sql.str() + "\nCOMMIT;";
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], err ? err : "error");
        sqlite3_free(err);
        sqlite3_close(db);
        std::remove(tmp.c_str());
        return 1;
    }
    sqlite3_close(db);
    // On Windows rename does not replace an existing file, so the old output goes first.
    std::remove(argv[2]);
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
