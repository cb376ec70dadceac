#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::server {

class Db;

// One prepared statement; values are always bound, never pasted into the SQL text.
class Statement {
public:
    Statement(Db &db, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, double value);
    Statement &bind(int index, std::string_view value);
    Statement &bind(int index, const char *value) { return bind(index, std::string_view(value)); }
    Statement &bind(int index, const std::string &value) {
        return bind(index, std::string_view(value));
    }
    Statement &bindNull(int index);
    template <typename T>
    Statement &bind(int index, const std::optional<T> &value) {
        return value ? bind(index, *value) : bindNull(index);
    }
    // Binds the values to the parameters 1, 2, 3… in order.
    template <typename... Values>
    Statement &bindAll(const Values &...values) {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    Db &_db;
    sqlite3_stmt *_stmt = nullptr;
};

class Db {
public:
    // Opens (creating when needed) the database file and its schema.
    explicit Db(const std::string &path);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    void exec(std::string_view sql);
    std::int64_t changes() const { return sqlite3_changes64(_db); }
    sqlite3 *handle() const { return _db; }
    [[noreturn]] void fail(std::string_view what) const;

private:
    sqlite3 *_db = nullptr;
};

// All-or-nothing: rolls back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(Db &db);
    ~Transaction();
    void commit();

private:
    Db &_db;
    bool _done = false;
};

} // namespace tessaly::server
