/*
 * Serialises AppState to the data file by writing compact JSON bytes directly into one buffer. The
 * Writer owns that buffer and a write position; room() grows the buffer before each write, and
 * take() trims it to what was written. One write overload per record type lays out the keys in a
 * fixed order and ends with endRecord, which adds members that were read but not modelled.
 * jsonArray, idMap and paths wrap these overloads for lists and id-keyed maps, and encodeDataFile
 * calls them in the document's key order.
 */
#include "core/app_state/data_file_writer.h"

#include "domain/event_type.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace tessaly {
namespace {

// Compact JSON written straight from the records into one growing buffer, byte for byte
// what nlohmann's dump of AppState::toJson gives, without building that document: the
// file of a long history is tens of megabytes.
class Writer {
public:
    // The buffer is sized up front to the caller's estimate, with a floor of 4096 bytes. m_at, not
    // the QByteArray size, marks where written bytes end.
    explicit Writer(qsizetype expected) {
        m_buf.resize(std::max<qsizetype>(expected, 4096));
        m_at = 0;
    }

    // Cuts the unused reserve so the returned bytes are exactly the document. The Writer's buffer
    // is not meant to be used after this.
    QByteArray take() {
        m_buf.resize(m_at);
        return std::move(m_buf);
    }

    void raw(std::string_view s) {
        // The pointer from room() is valid only until the next call to room(), because growing the
        // buffer can move it.
        char *p = room(qsizetype(s.size()));
        std::memcpy(p, s.data(), s.size());
        m_at += qsizetype(s.size());
    }
    void ch(char c) {
        *room(1) = c;
        ++m_at;
    }
    void key(std::string_view quotedKeyColon) { raw(quotedKeyColon); }

    // 24 bytes covers any qint64 in decimal, which needs at most 20 characters including the sign.
    void integer(qint64 v) {
        char *p = room(24);
        const auto r = std::to_chars(p, p + 24, v);
        m_at += qsizetype(r.ptr - p);
    }
    void boolean(bool b) { raw(b ? std::string_view("true") : std::string_view("false")); }
    void null() { raw("null"); }

    void text(const QString &s) {
        // Most texts are ASCII: written from the UTF-16 units directly.
        const QChar *units = s.constData();
        const qsizetype n = s.size();
        char *p = room(n * 6 + 2);
        qsizetype w = 0;
        p[w++] = '"';
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = units[i].unicode();
            // At the first non-ASCII unit, the partial output is dropped; m_at is unchanged, so
            // textUtf8 writes the whole string again from the same place.
            if (c >= 0x80) {
                textUtf8(s.toUtf8());
                return;
            }
            w += escapeAscii(char(c), p + w);
        }
        p[w++] = '"';
        m_at += w;
    }

    void textOrNull(const std::optional<QString> &s) {
        if (s)
            text(*s);
        else
            null();
    }
    void intOrNull(const std::optional<qint64> &v) {
        if (v)
            integer(*v);
        else
            null();
    }

    // Compact nlohmann dump (indent -1), non-ASCII kept as is, with invalid UTF-8 replaced instead
    // of throwing.
    void json(const Json &j) { raw(j.dump(-1, ' ', false, Json::error_handler_t::replace)); }

private:
    // Growth is at least by half, so many small writes cost amortised constant time. It is larger
    // when one request needs more.
    char *room(qsizetype n) {
        if (m_at + n > m_buf.size()) m_buf.resize(std::max(m_buf.size() * 3 / 2, m_at + n));
        return m_buf.data() + m_at;
    }

    // The letter after the backslash of JSON's two-character escapes; none for the others.
    static char shortEscape(char c) {
        switch (c) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\b':
            return 'b';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\f':
            return 'f';
        case '\r':
            return 'r';
        default:
            return 0;
        }
    }

    static int escapeAscii(char c, char *out) {
        if (const char letter = shortEscape(c)) {
            out[0] = '\\';
            out[1] = letter;
            return 2;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            out[0] = '\\';
            out[1] = 'u';
            out[2] = '0';
            out[3] = '0';
            out[4] = hex[(c >> 4) & 0xF];
            out[5] = hex[c & 0xF];
            return 6;
        }
        out[0] = c;
        return 1;
    }

    void textUtf8(const QByteArray &utf8) {
        // Text from QString is valid UTF-8; were it not, nlohmann's own replacement applies.
        if (!QByteArrayView(utf8).isValidUtf8()) {
            json(Json(utf8.toStdString()));
            return;
        }
        // Bytes of 0x80 and above are part of multibyte sequences and go through unescaped. Only
        // ASCII bytes can need escaping.
        char *p = room(utf8.size() * 6 + 2);
        qsizetype w = 0;
        p[w++] = '"';
        for (const char c : utf8) {
            if (static_cast<unsigned char>(c) >= 0x80)
                p[w++] = c;
            else
                w += escapeAscii(c, p + w);
        }
        p[w++] = '"';
        m_at += w;
    }

    QByteArray m_buf;
    qsizetype m_at = 0;
};

void dateTime(Writer &w, const DateTime &d) { w.text(d.toIso8601String()); }

// The members this version does not know, after the record's own, as nlohmann appends them to
// the record's object; then the record's end.
void endRecord(Writer &w, const UnknownMembers &unknown) {
    // The dump is a whole object; its braces are stripped and the members spliced in after a
    // comma. For example, {"x":1} yields ,"x":1}. With no unknown members, only the closing brace
    // is written.
    if (!unknown.isEmpty()) {
        const std::string members =
            unknown.object().dump(-1, ' ', false, Json::error_handler_t::replace);
        // "{...}" without its braces, after the record's last member.
        w.ch(',');
        w.raw(std::string_view(members).substr(1, members.size() - 2));
    }
    w.ch('}');
}

void write(Writer &w, const Team &t) {
    // Each record writer opens the object together with its first key, and endRecord closes it.
    w.key("{\"id\":");
    w.integer(t.id);
    w.key(",\"name\":");
    w.text(t.name);
    w.key(",\"description\":");
    w.textOrNull(t.description);
    endRecord(w, t.unknownMembers);
}

void write(Writer &w, const Player &p) {
    w.key("{\"id\":");
    w.integer(p.id);
    w.key(",\"teamId\":");
    w.integer(p.teamId);
    w.key(",\"nickname\":");
    w.text(p.nickname);
    w.key(",\"jerseyNumber\":");
    w.intOrNull(p.jerseyNumber);
    w.key(",\"position\":");
    w.textOrNull(p.position);
    endRecord(w, p.unknownMembers);
}

void write(Writer &w, const Game &g) {
    w.key("{\"id\":");
    w.integer(g.id);
    w.key(",\"teamId\":");
    w.integer(g.teamId);
    w.key(",\"date\":");
    dateTime(w, g.date);
    w.key(",\"opponent\":");
    w.text(g.opponent);
    w.key(",\"location\":");
    w.textOrNull(g.location);
    w.key(",\"competition\":");
    w.textOrNull(g.competition);
    // Older readers take the competition from "notes".
    w.key(",\"notes\":");
    // The competition value is written a second time under "notes".
    w.textOrNull(g.competition);
    w.key(",\"status\":");
    w.text(g.status);
    // Optional scores are left out entirely when absent instead of being written as null, unlike
    // location and competition.
    if (g.ourScore) {
        w.key(",\"ourScore\":");
        w.integer(*g.ourScore);
    }
    if (g.opponentScore) {
        w.key(",\"opponentScore\":");
        w.integer(*g.opponentScore);
    }
    if (g.woOurPlayers) {
        w.key(",\"woOurPlayers\":");
        w.integer(*g.woOurPlayers);
    }
    if (g.woOpponentPlayers) {
        w.key(",\"woOpponentPlayers\":");
        w.integer(*g.woOpponentPlayers);
    }
    endRecord(w, g.unknownMembers);
}

// Event type names are ASCII and are written between quotes with no escaping.
void eventType(Writer &w, EventType type) {
    w.ch('"');
    w.raw(eventTypeAsciiName(type));
    w.ch('"');
}

// Our events and the opponent's differ only in the key of the player they name.
template <typename Event>
void writeEvent(Writer &w, const Event &e, std::string_view playerKey, qint64 playerId) {
    w.key("{\"id\":");
    w.integer(e.id);
    w.key(",\"gameId\":");
    w.integer(e.gameId);
    w.key(playerKey);
    w.integer(playerId);
    w.key(",\"type\":");
    eventType(w, e.type);
    w.key(",\"period\":");
    w.integer(e.period);
    w.key(",\"timestamp\":");
    dateTime(w, e.timestamp);
    endRecord(w, e.unknownMembers);
}

void write(Writer &w, const GameEvent &e) { writeEvent(w, e, ",\"playerId\":", e.playerId); }

void write(Writer &w, const OpponentEvent &e) {
    writeEvent(w, e, ",\"opponentPlayerId\":", e.opponentPlayerId);
}

void write(Writer &w, const OpponentPlayer &p) {
    w.key("{\"id\":");
    w.integer(p.id);
    w.key(",\"gameId\":");
    w.integer(p.gameId);
    w.key(",\"jerseyNumber\":");
    w.integer(p.jerseyNumber);
    w.key(",\"name\":");
    w.textOrNull(p.name);
    endRecord(w, p.unknownMembers);
}

void write(Writer &w, const Substitution &s) {
    w.key("{\"id\":");
    w.integer(s.id);
    w.key(",\"gameId\":");
    w.integer(s.gameId);
    w.key(",\"period\":");
    w.integer(s.period);
    w.key(",\"playerOutId\":");
    w.integer(s.playerOutId);
    w.key(",\"playerInId\":");
    w.integer(s.playerInId);
    w.key(",\"timestamp\":");
    dateTime(w, s.timestamp);
    endRecord(w, s.unknownMembers);
}

// The counters in the order of PlayerGameStats::toJson, with the two flags before "ast".
void write(Writer &w, const PlayerGameStats &s) {
    w.key("{\"playerId\":");
    w.integer(s.playerId);
    w.key(",\"gameId\":");
    w.integer(s.gameId);
    w.key(",\"nicknameSnapshot\":");
    w.text(s.nicknameSnapshot);
    // The counters come from statsCounterKeys in their order, each read through its pointer to
    // member. The two boolean flags are inserted just before the "ast" counter.
    for (const StatsCounterKey &c : statsCounterKeys()) {
        if (std::string_view(c.key) == "ast") {
            w.key(",\"allowManualPts\":");
            w.boolean(s.allowManualPts);
            w.key(",\"didPlay\":");
            w.boolean(s.didPlay);
        }
        w.ch(',');
        w.ch('"');
        w.raw(c.key);
        // The key starts with a quote, so this closes the counter's name and adds the colon.
        w.key("\":");
        w.integer(s.*c.field);
    }
    endRecord(w, s.unknownMembers);
}

// `items` as a JSON array under `key`, each written by `writeItem`.
template <typename Range, typename WriteItem>
void jsonArray(Writer &w, std::string_view key, const Range &items, WriteItem writeItem) {
    // Every key passed in starts with its own comma, because these are never the first member of
    // the enclosing object.
    w.key(key);
    w.ch('[');
    bool first = true;
    for (const auto &item : items) {
        if (!first) w.ch(',');
        first = false;
        writeItem(item);
    }
    w.ch(']');
}

template <typename Range>
void records(Writer &w, std::string_view key, const Range &list) {
    jsonArray(w, key, list, [&w](const auto &r) { write(w, r); });
}

void strings(Writer &w, std::string_view key, const QStringList &list) {
    jsonArray(w, key, list, [&w](const QString &text) { w.text(text); });
}

void objects(Writer &w, std::string_view key, const QList<Json> &list) {
    jsonArray(w, key, list, [&w](const Json &object) { w.json(object); });
}

void writeIds(Writer &w, std::string_view key, const IdSet &set) {
    jsonArray(w, key, set, [&w](qint64 id) { w.integer(id); });
}

// JSON object keys must be strings, so numeric ids are quoted: id 7 becomes "7":.
void mapKey(Writer &w, qint64 id) {
    w.ch('"');
    w.integer(id);
    w.key("\":");
}

template <typename Value, typename WriteValue>
void idMap(Writer &w, std::string_view key, const GameMap<Value> &map, WriteValue writeValue) {
    w.key(key);
    w.ch('{');
    bool first = true;
    for (const auto &[id, value] : map) {
        if (!first) w.ch(',');
        first = false;
        mapKey(w, id);
        writeValue(value);
    }
    w.ch('}');
}

void periodMaps(Writer &w, std::string_view key, const GameMap<PeriodMap> &map) {
    idMap(w, key, map, [&w](const PeriodMap &periods) {
        w.ch('{');
        bool first = true;
        for (const auto &[period, amount] : periods) {
            if (!first) w.ch(',');
            first = false;
            mapKey(w, period);
            w.integer(amount);
        }
        w.ch('}');
    });
}

void paths(Writer &w, std::string_view key, const OrderedMap<qint64, QString> &map) {
    w.key(key);
    w.ch('{');
    bool first = true;
    // Pictures held in memory as "b64:" data never go to the file.
    for (const auto &[id, path] : map) {
        // Skipped entries leave first unchanged, so the commas stay correct whatever entries are
        // dropped.
        if (path.startsWith(u"b64:")) continue;
        if (!first) w.ch(',');
        first = false;
        mapKey(w, id);
        w.text(path);
    }
    w.ch('}');
}

} // namespace

// The estimate uses typical bytes per record. An underestimate only costs extra growth in room();
// it never truncates the output.
QByteArray encodeDataFile(const AppState &s) {
    // Room for the usual sizes of the records, so that a long history grows the buffer
    // rarely.
    const qsizetype expected = 4096 + s.events.size() * 150 + s.opponentEvents.size() * 160 +
                               s.cachedStats.size() * 700 + s.games.size() * 400 +
                               s.substitutions.size() * 160 + s.players.size() * 120 +
                               s.teams.size() * 100;
    Writer w(expected);
    w.key("{\"loggedIn\":");
    w.boolean(s.loggedIn);
    // accountEmail is written only when set, and pendingGamePushes only when it is not empty;
    // every other key is always present.
    if (s.accountEmail) {
        w.key(",\"accountEmail\":");
        w.text(*s.accountEmail);
    }
    records(w, ",\"teams\":", s.teams);
    records(w, ",\"players\":", s.players);
    records(w, ",\"games\":", s.games);
    records(w, ",\"events\":", s.events);
    records(w, ",\"substitutions\":", s.substitutions);
    // Each game's starters are written as an array of player ids under the game's quoted id.
    idMap(w, ",\"gameStarters\":", s.gameStarters, [&w](const QList<qint64> &list) {
        w.ch('[');
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0) w.ch(',');
            w.integer(list.at(i));
        }
        w.ch(']');
    });
    idMap(w, ",\"gameOpponentStatsEnabled\":", s.gameOpponentStatsEnabled,
          [&w](bool b) { w.boolean(b); });
    idMap(w, ",\"gameOpponentStartersDefined\":", s.gameOpponentStartersDefined,
          [&w](bool b) { w.boolean(b); });
    records(w, ",\"opponentPlayers\":", s.opponentPlayers);
    records(w, ",\"opponentEvents\":", s.opponentEvents);
    w.key(",\"selectedTeamId\":");
    w.intOrNull(s.selectedTeamId);
    w.key(",\"selectedGameId\":");
    w.intOrNull(s.selectedGameId);
    w.key(",\"selectedPlayerId\":");
    w.intOrNull(s.selectedPlayerId);
    w.key(",\"currentPeriod\":");
    w.integer(s.currentPeriod);
    w.key(",\"ourScore\":");
    w.integer(s.ourScore);
    w.key(",\"opponentScore\":");
    w.integer(s.opponentScore);
    w.key(",\"localeCode\":");
    w.textOrNull(s.localeCode);
    strings(w, ",\"enabledPlayerStats\":", s.enabledPlayerStats);
    strings(w, ",\"enabledQuarterStats\":", s.enabledQuarterStats);
    periodMaps(w, ",\"opponentManualQuarterScores\":", s.opponentManualQuarterScores);
    idMap(w, ",\"gameCurrentPeriod\":", s.gameCurrentPeriod, [&w](qint64 p) { w.integer(p); });
    w.key(",\"dataSchemaVersion\":");
    w.integer(s.dataSchemaVersion);
    paths(w, ",\"teamLogos\":", s.teamLogos);
    paths(w, ",\"playerAvatars\":", s.playerAvatars);
    writeIds(w, ",\"removedTeamLogoIds\":", s.removedTeamLogoIds);
    writeIds(w, ",\"removedPlayerAvatarIds\":", s.removedPlayerAvatarIds);
    writeIds(w, ",\"favoriteTeamIds\":", s.favoriteTeamIds);
    strings(w, ",\"enabledReportTeamMetrics\":", s.enabledReportTeamMetrics);
    strings(w, ",\"enabledReportPlayerMetrics\":", s.enabledReportPlayerMetrics);
    w.key(",\"themePreset\":");
    w.textOrNull(s.themePreset);
    w.key(",\"scoutHapticsEnabled\":");
    w.boolean(s.scoutHapticsEnabled);
    objects(w, ",\"pendingSaves\":", s.pendingSaves);
    if (!s.pendingGamePushes.isEmpty()) objects(w, ",\"pendingGamePushes\":", s.pendingGamePushes);
    periodMaps(w, ",\"gameQuarterDurations\":", s.gameQuarterDurations);
    w.key(",\"scoutTimerSeconds\":");
    w.integer(s.scoutTimerSeconds);
    records(w, ",\"cachedStats\":", s.cachedStats);
    w.ch('}');
    // The closing brace ends the root object opened with "loggedIn".
    return w.take();
}

} // namespace tessaly
