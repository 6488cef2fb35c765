// The bare figure beside a client figure: the same rows read with plain
// SQLite C API calls in the same process, on the same connection, so that
// a ratio shows the client's own cost and not the machine's load.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Bare {

// One value bound to a "?" of a bare query.
struct Value
{
    enum Kind { Int, Text } kind;
    int64_t i;
    std::string s;
    Value(int64_t v) : kind(Int), i(v) {}
    Value(int v) : kind(Int), i(v) {}
    Value(const std::string& v) : kind(Text), i(0), s(v) {}
    Value(const char* v) : kind(Text), i(0), s(v) {}
};

// Keeps the reads from being optimised away.
inline volatile int64_t g_sink = 0;

// What a row is read into: numbers summed, texts copied to a fixed field as
// a record of the client would hold them.
struct Sink
{
    int64_t sum = 0;
    char field[257];
};

// Runs one query (compiled, bound, stepped to its end, finalised) and reads
// every column of every row; the number of rows.
inline size_t Query(sqlite3* pDB, const std::string& strSql, const std::vector<Value>& values = {})
{
    sqlite3_stmt* pStmt = nullptr;
    if (sqlite3_prepare_v2(pDB, strSql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK)
    {
        std::fprintf(stderr, "bare query failed: %s\n", sqlite3_errmsg(pDB));
        return 0;
    }
    for (size_t i = 0; i < values.size(); ++i)
    {
        const int idx = static_cast<int>(i) + 1;
        if (values[i].kind == Value::Int)
            sqlite3_bind_int64(pStmt, idx, values[i].i);
        else
            sqlite3_bind_text(pStmt, idx, values[i].s.data(), static_cast<int>(values[i].s.size()), SQLITE_STATIC);
    }
    Sink sink;
    size_t rows = 0;
    const int columns = sqlite3_column_count(pStmt);
    while (sqlite3_step(pStmt) == SQLITE_ROW)
    {
        ++rows;
        for (int c = 0; c < columns; ++c)
        {
            if (sqlite3_column_type(pStmt, c) == SQLITE_TEXT)
            {
                const size_t n = std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(pStmt, c)), 256);
                std::memcpy(sink.field, sqlite3_column_text(pStmt, c), n);
                sink.field[n] = '\0';
                sink.sum += sink.field[0];
            }
            else
            {
                sink.sum += sqlite3_column_int64(pStmt, c);
            }
        }
    }
    sqlite3_finalize(pStmt);
    g_sink = g_sink + sink.sum;
    return rows;
}

// Every row of each table, one query per table.
inline size_t ReadTables(sqlite3* pDB, const std::vector<std::string>& vecTables)
{
    size_t rows = 0;
    for (const std::string& table : vecTables)
        rows += Query(pDB, "SELECT * FROM " + table + ";");
    return rows;
}

// Best of runs of each, client and bare taking turns, in ms.
template <class C, class B>
void Alternate(int runs, C client, B bare, double& clientMs, double& bareMs)
{
    clientMs = bareMs = 1e300;
    for (int i = 0; i < runs; ++i)
    {
        auto t0 = std::chrono::steady_clock::now();
        client();
        auto t1 = std::chrono::steady_clock::now();
        bare();
        auto t2 = std::chrono::steady_clock::now();
        clientMs = std::min(clientMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bareMs = std::min(bareMs, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
}

// "client 12.3 ms, bare 4.1 ms, ratio 3.0x"
inline std::string Figures(double clientMs, double bareMs)
{
    char buf[128];
    std::snprintf(buf, sizeof(buf), "client %.2f ms, bare %.2f ms, ratio %.1fx", clientMs, bareMs,
                  bareMs > 0 ? clientMs / bareMs : 0.0);
    return buf;
}

} // namespace Bare
