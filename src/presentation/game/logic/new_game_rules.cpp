/*
 * Pure helpers for the new-game form, each reading AppState or plain values and returning strings,
 * lists or an optional error message. They cover opponent suggestions and their filtering, the
 * recent-opponent chips, and validation of the opponent and walkover score. They also decide the
 * walkover outcome from players present, and build the discard prompt for unfinished games plus
 * small display strings. None of them keep state between calls, so they can be called in any
 * order.
 */
#include "presentation/game/logic/new_game_rules.h"

#include <QSet>

#include <algorithm>

namespace tessaly::game {

// Duplicates are dropped on the exact trimmed text, so "Lions" and "lions" both stay. The own team
// is removed ignoring case, and the stable sort keeps case-variants in insertion order,
// finished-game opponents before team names.
QStringList opponentSuggestions(const AppState &state, const std::optional<Team> &ownTeam) {
    QStringList texts;
    QSet<QString> seen;
    auto add = [&](const QString &raw) {
        const QString t = raw.trimmed();
        if (t.isEmpty() || seen.contains(t)) return;
        seen.insert(t);
        texts.append(t);
    };
    for (const Game &g : state.games)
        if (g.isFinished()) add(g.opponent);
    for (const Team &t : state.teams) add(t.name);
    if (ownTeam) {
        const QString own = ownTeam->name.trimmed().toLower();
        // A blank own-team name would match nothing useful, so no entry is removed in that case.
        if (!own.isEmpty()) texts.removeIf([&](const QString &t) { return t.toLower() == own; });
    }
    // The comparison is on lower-cased UTF-16 code units, not the locale's collation, so accented
    // letters sort after plain ones.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return texts;
}

QStringList filterSuggestions(const QStringList &suggestions, const QString &typed) {
    const QString q = typed.trimmed().toLower();
    // A blank or whitespace-only query returns the input list unchanged, so the full list shows
    // before typing.
    if (q.isEmpty()) return suggestions;
    QStringList out;
    for (const QString &s : suggestions)
        if (s.toLower().contains(q)) out.append(s);
    return out;
}

QStringList recentOpponents(const AppState &state, bool wide) {
    QList<const Game *> finished;
    for (const Game &g : state.games)
        if (g.isFinished()) finished.append(&g);
    // Newest date first. The stable sort keeps games on the same date in their order within
    // state.games.
    std::stable_sort(finished.begin(), finished.end(),
                     [](const Game *a, const Game *b) { return a->date.isAfter(b->date); });
    QSet<QString> teamNames;
    for (const Team &t : state.teams) teamNames.insert(t.name.trimmed().toLower());
    const int limit = wide ? 3 : 2;
    QStringList out;
    QSet<QString> taken;
    for (const Game *g : finished) {
        const QString name = g->opponent.trimmed();
        const QString key = name.toLower();
        // Team names and already-taken names are compared lower-cased, so the first spelling met,
        // from the newest game, is the one shown. For example, "Tigres" on the 10th and "TIGRES"
        // on the 3rd give only "Tigres".
        if (name.isEmpty() || teamNames.contains(key) || taken.contains(key)) continue;
        taken.insert(key);
        out.append(name);
        // The loop stops as soon as the limit is reached: 3 entries in a wide window, 2 otherwise.
        if (out.size() == limit) break;
    }
    return out;
}

QString opponentLimitNote() {
    return QStringLiteral("O nome do adversário chegou ao limite de %1 caracteres.")
        .arg(kOpponentMaxLength);
}

std::optional<QString> validateOpponent(const QString &text, const std::optional<Team> &ownTeam) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("Informe o adversário");
    if (ownTeam) {
        const QString own = ownTeam->name.trimmed();
        // Trimmed, case-insensitive equality with the chosen team's trimmed name. A team with a
        // blank name never blocks an opponent.
        if (!own.isEmpty() && t.compare(own, Qt::CaseInsensitive) == 0)
            return QStringLiteral("O adversário não pode ser o mesmo que seu time");
    }
    return std::nullopt;
}

std::optional<QString> validateWalkoverScore(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("Informe o placar");
    // The checks run in order: blank, not a number, below 1, above 999. So "0" gives the minimum
    // message, "1000" the maximum, and "12a" the numbers-only message.
    const std::optional<qint64> value = parseDecimalInt(t);
    if (!value) return QStringLiteral("Use apenas números");
    if (*value < 1) return QStringLiteral("Mínimo 1");
    if (*value > 999) return QStringLiteral("Máximo 999");
    return std::nullopt;
}

// A side with at least 5 players present can play. For example, 5 against 4 is a win for us, 4
// against 5 a loss, and 3 against 2 a double walkover.
WalkoverOutcome walkoverOutcome(int ourPresent, int opponentPresent) {
    const bool ours = ourPresent >= 5;
    const bool theirs = opponentPresent >= 5;
    if (ours && theirs) return WalkoverOutcome::notWalkover;
    if (ours) return WalkoverOutcome::win;
    if (theirs) return WalkoverOutcome::loss;
    return WalkoverOutcome::doubleWalkover;
}

// The games are copied, not referenced, so the list stays valid if the state changes afterwards.
QList<Game> unfinishedGamesNewestFirst(const AppState &state) {
    QList<Game> out;
    for (const Game &g : state.games)
        if (!g.isFinished()) out.append(g);
    std::stable_sort(out.begin(), out.end(),
                     [](const Game &a, const Game &b) { return a.date.isAfter(b.date); });
    return out;
}

QString discardPromptTitle(int count) {
    // A count of 0 or 1 uses the singular title.
    if (count <= 1) return QStringLiteral("Descartar partida em andamento?");
    return QStringLiteral("Descartar ") + QString::number(count) +
           QStringLiteral(" partidas em andamento?");
}

// The names go in through withName and the punctuation through with, in the order given. For two
// games against "a" and "b" the list reads "(A, B)", with the plural wording on both sides.
NamedText discardPromptBody(const QList<Game> &games) {
    const bool one = games.size() <= 1;
    NamedText body(
        QStringLiteral("Ao criar este jogo, ") +
        (one ? QStringLiteral("o scout em andamento") : QStringLiteral("os scouts em andamento")) +
        QStringLiteral(" ("));
    for (qsizetype i = 0; i < games.size(); ++i) {
        if (i > 0) body.with(QStringLiteral(", "));
        body.withName(games[i].opponent.toUpper());
    }
    return body.with(QStringLiteral(") ") +
                     (one ? QStringLiteral("será apagado") : QStringLiteral("serão apagados")) +
                     QStringLiteral(" permanentemente. Deseja continuar?"));
}

QString formatGameDate(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString statsCardSummary(int playerCount, int quarterCount) {
    return QString::number(playerCount) + QStringLiteral(" por atleta · ") +
           QString::number(quarterCount) + QStringLiteral(" no resumo por quarto");
}

QString crestLetter(const QString &name) {
    const QString t = name.trimmed().toUpper();
    // The first character of the trimmed, upper-cased name; blank or whitespace-only names give
    // "?".
    return t.isEmpty() ? QStringLiteral("?") : t.left(1);
}

} // namespace tessaly::game
