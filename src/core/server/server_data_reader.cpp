/*
 * Turns the JSON answer of the data download into a ServerDataState. readServerData first finds
 * every list and object key through asList and asObject. It then passes the team, player, game and
 * statistics rows to readRows, and reads starters, substitutions and quarter durations inline.
 * There are two kinds of failure: BadRow or JsonFormatError drops one row, while badShape raises
 * GeneralFailure and ends the whole read. The require and optional helpers choose which of the two
 * each field raises.
 */
#include "core/server/server_data_state.h"

#include "core/net/errors.h"
#include "domain/json_view.h"
#include "domain/record_reading.h"

#include <cmath>

namespace tessaly {
namespace {

// A row that breaks the rules; the row is skipped.
struct BadRow {};

// Raises GeneralFailure rather than BadRow, so it passes through readRows' catch clauses and
// aborts the whole read.
[[noreturn]] void badShape() {
    throw GeneralFailure(QStringLiteral("Resposta do servidor em formato inesperado"));
}

// Gives null for a missing key, otherwise a pointer into obj that stays valid only while obj
// lives; absent() also folds an explicit null into the missing case.
const Json *find(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Treats a missing key and an explicit JSON null alike, so optional fields accept either.
bool absent(const Json *v) { return v == nullptr || v->is_null(); }

// Any JSON number cut toward zero; none for anything else and for a number beyond 64 bits.
std::optional<qint64> truncated(const Json &v) { return truncatedInt64Of(JsonRef(v)); }

// An integer beyond 64 bits breaks the rule as a wrong kind of value does.
qint64 inRange(const Json &v) {
    const auto n = int64Of(JsonRef(v));
    if (!n) throw BadRow{};
    return *n;
}

// Only a JSON integer passes: 3.0 or the string "3" makes the row bad, unlike optionalNumber,
// which truncates any number.
qint64 requireInt(const Json &row, const char *key) {
    const Json *v = find(row, key);
    if (v == nullptr || !v->is_number_integer()) throw BadRow{};
    return inRange(*v);
}

QString requireText(const Json &row, const char *key) {
    const Json *v = find(row, key);
    if (v == nullptr || !v->is_string()) throw BadRow{};
    return fromStd(v->get<std::string>());
}

// Absent or null gives none, but a present value of another kind, such as a number, skips the row
// rather than being ignored.
std::optional<QString> optionalText(const Json &row, const char *key) {
    const Json *v = find(row, key);
    if (absent(v)) return std::nullopt;
    if (!v->is_string()) throw BadRow{};
    return fromStd(v->get<std::string>());
}

// Fractions are cut toward zero, so 12.9 gives 12 and -2.5 gives -2; a string, boolean or object
// skips the row.
std::optional<qint64> optionalNumber(const Json &row, const char *key) {
    const Json *v = find(row, key);
    if (absent(v)) return std::nullopt;
    const auto n = truncated(*v);
    if (!n) throw BadRow{};
    return n;
}

// A lenient flag: true, or any number equal to 1 (1 or 1.0), counts as set; false, 0, 2, the
// string "1", null or a missing key all give false, and no value ever skips the row.
bool trueOrOne(const Json &row, const char *key) {
    const Json *v = find(row, key);
    if (v == nullptr) return false;
    if (v->is_boolean()) return v->get<bool>();
    return v->is_number() && v->get<double>() == 1.0;
}

// A list key, bare or wrapped as {"items": [...]}; every element must be an object.
QList<const Json *> asList(const Json &answer, const char *key) {
    // A missing key, or a value that is neither an array nor an object holding an items array,
    // gives an empty list; a non-object element aborts the read instead of being skipped.
    const Json *v = find(answer, key);
    const Json *list = nullptr;
    if (v != nullptr && v->is_array()) {
        list = v;
    } else if (v != nullptr && v->is_object()) {
        const Json *items = find(*v, "items");
        if (items != nullptr && items->is_array()) list = items;
    }
    QList<const Json *> rows;
    if (list == nullptr) return rows;
    rows.reserve(qsizetype(list->size()));
    for (const Json &element : *list) {
        if (!element.is_object()) badShape();
        // The pointers refer into answer, so the returned list must not outlive it; readServerData
        // keeps both in the same scope.
        rows.append(&element);
    }
    return rows;
}

// An object key where null or absence mean empty.
const Json *asObject(const Json &answer, const char *key) {
    // Null means the caller skips that section; an array or any other non-object aborts the read.
    const Json *v = find(answer, key);
    if (absent(v)) return nullptr;
    if (!v->is_object()) badShape();
    return v;
}

// Object keys that do not parse as a whole number, such as "abc" or "1.5", give none, and callers
// skip their entry.
std::optional<qint64> wholeNumberKey(const std::string &key) {
    bool ok = false;
    const qint64 n = QString::fromStdString(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The members of a row that this version does not read. The merge stores only those whose
// name the local copy of the record holds too: the server's value of such a member is the
// newer one.
template <size_t N>
UnknownMembers unknownMembersOfRow(const Json &row, const std::string_view (&known)[N]) {
    // N is deduced from the array, so kGameKeys and kSubstitutionKeys pass without an explicit
    // count.
    return record_reading::unknownMembersIf(record_reading::Unknown::kept, JsonRef(row), known);
}

// Team and player failures surface as JsonFormatError from record_reading, which readRows catches
// alongside BadRow.
Team readTeamRow(const Json &row) {
    return record_reading::readTeam(JsonRef(row), record_reading::Unknown::kept);
}

Player readPlayerRow(const Json &row) {
    return record_reading::readPlayer(JsonRef(row), record_reading::Unknown::kept);
}

Game readGame(const Json &row) {
    Game g;
    g.id = requireInt(row, "id");
    g.teamId = requireInt(row, "teamId");
    // A date text that DateTime::parse rejects skips the game, the same as a missing date.
    const auto date = DateTime::parse(requireText(row, "date"));
    if (!date) throw BadRow{};
    g.date = *date;
    g.opponent = requireText(row, "opponent");
    g.location = optionalText(row, "location");
    // The server's notes member fills competition only when it is a string; any other kind is
    // ignored and does not skip the row.
    const Json *notes = find(row, "notes");
    if (notes != nullptr && notes->is_string()) g.competition = fromStd(notes->get<std::string>());
    // A missing or null status reads as finished; the four number fields below stay none when
    // absent.
    g.status = optionalText(row, "status").value_or(QStringLiteral("finished"));
    g.ourScore = optionalNumber(row, "ourScore");
    g.opponentScore = optionalNumber(row, "opponentScore");
    g.woOurPlayers = optionalNumber(row, "woOurPlayers");
    g.woOpponentPlayers = optionalNumber(row, "woOpponentPlayers");
    g.unknownMembers = unknownMembersOfRow(row, record_reading::kGameKeys);
    return g;
}

PlayerGameStats readStatsLine(const Json &row) {
    PlayerGameStats s;
    s.playerId = requireInt(row, "playerId");
    s.gameId = requireInt(row, "gameId");
    // A missing or null nickname becomes an empty text rather than none.
    s.nicknameSnapshot = optionalText(row, "nicknameSnapshot").value_or(QString());
    s.allowManualPts = trueOrOne(row, "allowManualPts");
    s.didPlay = trueOrOne(row, "didPlay");
    // Each counter from statsCounterKeys is written through its member pointer: absent or null
    // gives 0, and a non-number skips the whole line.
    for (const auto &c : statsCounterKeys()) s.*c.field = optionalNumber(row, c.key).value_or(0);
    // Stats lines decide which keys are known with isStatsLineKey, by position and name, instead
    // of a fixed key list.
    s.unknownMembers =
        record_reading::unknownMembersOf(JsonRef(row), [](size_t place, std::string_view key) {
            return record_reading::isStatsLineKey(place, key);
        });
    return s;
}

// Substitution fields are numbers or null; anything else ends the whole download.
std::optional<qint64> substitutionNumber(const Json &row, const char *key) {
    const Json *v = find(row, key);
    if (absent(v)) return std::nullopt;
    const auto n = truncated(*v);
    if (!n) badShape();
    return n;
}

template <typename T, typename Reader>
QList<T> readRows(const QList<const Json *> &rows, Reader reader) {
    QList<T> out;
    out.reserve(rows.size());
    // A row that throws is left out silently, so out can be shorter than rows; any other
    // exception, including GeneralFailure from badShape, leaves the loop and ends the read.
    for (const Json *row : rows) {
        try {
            out.append(reader(*row));
        } catch (const BadRow &) {
        } catch (const JsonFormatError &) {
            // A team or player row is read by the records' own rules, which throw this instead.
        }
    }
    return out;
}

} // namespace

ServerDataState readServerData(const Json &answer) {
    ServerDataState state;
    // Every section is located and shape-checked before any row is read, so a badly shaped list or
    // object fails before rows are converted.
    const auto teamRows = asList(answer, "teams");
    const auto playerRows = asList(answer, "players");
    const auto gameRows = asList(answer, "games");
    const auto statsRows = asList(answer, "stats");
    const auto substitutionRows = asList(answer, "substitutions");
    const Json *starters = asObject(answer, "gameStarters");
    const Json *durations = asObject(answer, "quarterDurations");

    state.teams = readRows<Team>(teamRows, readTeamRow);
    state.players = readRows<Player>(playerRows, readPlayerRow);
    state.games = readRows<Game>(gameRows, readGame);
    state.stats = readRows<PlayerGameStats>(statsRows, readStatsLine);

    if (starters != nullptr) {
        for (const auto &[key, value] : starters->items()) {
            const auto gameId = wholeNumberKey(key);
            // Keys that are not whole numbers are skipped; a null value is accepted and adds
            // nothing.
            if (!gameId) continue;
            if (!value.is_null() && !value.is_array()) badShape();
            QList<qint64> ids;
            if (value.is_array()) {
                for (const Json &element : value) {
                    // Null ids are dropped and fractional ones truncated, so [3, null, 7.8] gives
                    // [3, 7].
                    if (element.is_null()) continue;
                    const auto id = truncated(element);
                    if (!id) badShape();
                    ids.append(*id);
                }
            }
            // A game whose list ends up empty is not stored, so the map holds only games that have
            // starters.
            if (!ids.isEmpty()) state.gameStarters.insert(*gameId, ids);
        }
    }

    // Substitution timestamps do not travel; every downloaded one sits at the epoch.
    const DateTime epoch = DateTime::fromMicrosSinceEpoch(0, false);
    // Rows without an id are numbered 1, 2, 3 in order of appearance; a row that has its own id
    // does not advance the counter.
    qint64 nextId = 1;
    for (const Json *row : substitutionRows) {
        Substitution s;
        const auto id = substitutionNumber(*row, "id");
        s.id = id ? *id : nextId++;
        // A missing or null game, period or player id defaults to 0 instead of skipping the row.
        s.gameId = substitutionNumber(*row, "gameId").value_or(0);
        s.period = substitutionNumber(*row, "period").value_or(0);
        s.playerOutId = substitutionNumber(*row, "playerOutId").value_or(0);
        s.playerInId = substitutionNumber(*row, "playerInId").value_or(0);
        s.timestamp = epoch;
        s.unknownMembers = unknownMembersOfRow(*row, record_reading::kSubstitutionKeys);
        state.substitutions.append(s);
    }

    if (durations != nullptr) {
        for (const auto &[key, value] : durations->items()) {
            const auto gameId = wholeNumberKey(key);
            if (!gameId) continue;
            if (!value.is_null() && !value.is_object()) badShape();
            QMap<qint64, qint64> periods;
            if (value.is_object()) {
                for (const auto &[periodKey, seconds] : value.items()) {
                    const auto period = wholeNumberKey(periodKey);
                    if (!period) continue;
                    // A null duration is kept as 0 seconds, unlike starters, where null entries
                    // are dropped.
                    if (seconds.is_null()) {
                        periods.insert(*period, 0);
                        continue;
                    }
                    const auto n = truncated(seconds);
                    if (!n) badShape();
                    periods.insert(*period, *n);
                }
            }
            // As with starters, a game with no readable periods is left out, so {"5": {}} adds
            // nothing.
            if (!periods.isEmpty()) state.quarterDurations.insert(*gameId, periods);
        }
    }
    return state;
}

} // namespace tessaly
