/*
 * Opens the SQLite database, creates its schema and adds columns that older files lack, and wraps
 * prepared statements and transactions. Statement binds parameters, steps through rows and reads
 * columns of one prepared statement. Every SQLite error goes through Db::fail, which throws a
 * std::runtime_error carrying the connection's message. Transaction begins a write transaction on
 * construction and rolls it back on destruction unless commit() ran, so an exception between the
 * two leaves the database unchanged. Db owns the connection and closes it on destruction;
 * statements and transactions keep a reference to it and must not outlive it.
 */
#include "db.h"

#include <stdexcept>

namespace tessaly::server {

namespace {

// Ids of teams, players, games and training records are made by the clients and are unique
// across accounts; each row names its owner so every query can be scoped to one account.
constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  verified INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS codes (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  budget_ends INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, kind)
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  last_used_at INTEGER
);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account_id);
CREATE TABLE IF NOT EXISTS teams (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT
);
CREATE INDEX IF NOT EXISTS teams_account ON teams(account_id);
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  team_id INTEGER NOT NULL,
  nickname TEXT NOT NULL,
  jersey_number INTEGER,
  position TEXT
);
CREATE INDEX IF NOT EXISTS players_account ON players(account_id);
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  team_id INTEGER NOT NULL,
  date TEXT NOT NULL,
  opponent TEXT NOT NULL,
  location TEXT,
  competition TEXT,
  status TEXT NOT NULL,
  our_score INTEGER,
  opponent_score INTEGER,
  wo_our_players INTEGER,
  wo_opponent_players INTEGER,
  period_scores TEXT,
  starters TEXT,
  substitutions TEXT,
  quarter_durations TEXT
);
CREATE INDEX IF NOT EXISTS games_account ON games(account_id);
CREATE TABLE IF NOT EXISTS stats (
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  player_id INTEGER NOT NULL,
  line TEXT NOT NULL,
  PRIMARY KEY (game_id, player_id)
);
CREATE TABLE IF NOT EXISTS training_sessions (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  team_id INTEGER NOT NULL,
  date TEXT NOT NULL,
  kind TEXT NOT NULL,
  title TEXT,
  note TEXT
);
CREATE INDEX IF NOT EXISTS training_sessions_team ON training_sessions(account_id, team_id);
CREATE TABLE IF NOT EXISTS training_measures (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  session_id INTEGER NOT NULL REFERENCES training_sessions(id) ON DELETE CASCADE,
  player_id INTEGER NOT NULL,
  exercise_id TEXT NOT NULL,
  value REAL NOT NULL,
  total REAL,
  cut TEXT NOT NULL,
  note TEXT
);
CREATE INDEX IF NOT EXISTS training_measures_session ON training_measures(session_id);
)sql";

// Columns added after databases were first made; CREATE TABLE IF NOT EXISTS leaves an older
// table as it was.
struct AddedColumn {
    const char *table;
    const char *column;
    const char *definition;
};
constexpr AddedColumn kAddedColumns[] = {
    {"codes", "budget_ends", "INTEGER NOT NULL DEFAULT 0"},
    {"sessions", "last_used_at", "INTEGER"},
};

} // namespace

Statement::Statement(Db &db, std::string_view sql) : _db(db) {
    // The full length is passed, so sql needn't end in a NUL; only its first statement is
    // compiled, so scripts of several statements go through Db::exec instead.
    if (sqlite3_prepare_v2(db.handle(), sql.data(), int(sql.size()), &_stmt, nullptr) != SQLITE_OK)
        db.fail("prepare");
}

Statement::~Statement() { sqlite3_finalize(_stmt); }

Statement &Statement::bind(int index, std::int64_t value) {
    // Parameter indexes start at 1, as in SQLite; each bind returns *this so calls chain.
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) _db.fail("bind");
    return *this;
}

Statement &Statement::bind(int index, double value) {
    if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK) _db.fail("bind");
    return *this;
}

Statement &Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may point at a temporary that is
    // gone before step().
    if (sqlite3_bind_text(_stmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        _db.fail("bind");
    return *this;
}

Statement &Statement::bindNull(int index) {
    if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) _db.fail("bind");
    return *this;
}

bool Statement::step() {
    // True while a row is available, false once the statement is done; any other code goes to
    // fail(), which always throws, so nothing is returned after it.
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    _db.fail("step");
}

void Statement::run() {
    // Steps to the end and discards any rows, for statements run only for their effect.
    while (step()) {}
}

void Statement::reset() {
    // Rewinds the statement and sets every parameter back to NULL, so a reused statement carries
    // no binding over from its previous run.
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

bool Statement::isNull(int column) const {
    // Column indexes here start at 0, unlike bind indexes, and are read only after step() returned
    // true.
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(_stmt, column); }
double Statement::real(int column) const { return sqlite3_column_double(_stmt, column); }

std::string Statement::text(int column) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    // A NULL column yields an empty string; the length is taken after the text pointer so both
    // come from the same conversion, and embedded NUL bytes are kept.
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(_stmt, column))) : std::string();
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    return isNull(column) ? std::nullopt : std::optional(integer(column));
}

std::optional<double> Statement::optionalReal(int column) const {
    return isNull(column) ? std::nullopt : std::optional(real(column));
}

std::optional<std::string> Statement::optionalText(int column) const {
    return isNull(column) ? std::nullopt : std::optional(text(column));
}

Db::Db(const std::string &path) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, carrying the error message, and
        // it is closed here; a null handle means the allocation itself failed.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw std::runtime_error("cannot open database " + path + ": " + message);
    }
    // Waits up to 5 s for a lock held by another connection before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(_db, 5000);
    exec("PRAGMA journal_mode=WAL");
    // SQLite leaves foreign keys off per connection unless asked, and the schema's ON DELETE
    // CASCADE clauses act only with them on; WAL lets readers run alongside the one writer.
    exec("PRAGMA foreign_keys=ON");
    // Every statement of the schema is IF NOT EXISTS, so running it on each open leaves an
    // existing database as it was.
    exec(kSchema);
    for (const AddedColumn &added : kAddedColumns) {
        Statement info(*this, std::string("PRAGMA table_info(") + added.table + ")");
        bool present = false;
        while (info.step()) present = present || info.text(1) == added.column;
        if (!present)
            exec(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " +
                 added.definition);
    }
}

Db::~Db() { sqlite3_close(_db); }

void Db::exec(std::string_view sql) {
    char *error = nullptr;
    // sqlite3_exec runs every statement of the text, which the schema needs; the copy to
    // std::string supplies the terminating NUL.
    if (sqlite3_exec(_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message);
    }
}

void Db::fail(std::string_view what) const {
    throw std::runtime_error("sqlite " + std::string(what) + ": " + sqlite3_errmsg(_db));
}

// BEGIN IMMEDIATE takes the write lock at once, so a conflict shows here, after the busy timeout,
// rather than at the first write inside the transaction.
Transaction::Transaction(Db &db) : _db(db) { _db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // Errors here are caught, because a destructor that throws while an exception is already
    // unwinding would end the program.
    if (!_done) {
        try {
            _db.exec("ROLLBACK");
        } catch (const std::exception &) {
            // The connection already rolled back on its own (e.g. after a full disk).
        }
    }
}

void Transaction::commit() {
    _db.exec("COMMIT");
    // _done is set only after COMMIT succeeds; if COMMIT throws, the destructor still tries a
    // ROLLBACK.
    _done = true;
}

} // namespace tessaly::server
