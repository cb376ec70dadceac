#pragma once

#include "core/app_state/app_state.h"
#include "core/help/stats_glossary.h"
#include "domain/models.h"
#include "presentation/kit/logic/named_text.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly::game {

// Lengths beyond which a name stops being a name; the fields refuse more. An opponent takes
// as much as the server keeps of a game's names (200 characters), and the form says so when
// the limit is reached.
inline constexpr int kOpponentMaxLength = 200;
inline constexpr int kPlaceMaxLength = 80;
inline constexpr int kCompetitionMaxLength = 80;

// Opponents of finished games, then team names, trimmed, without the chosen team's name,
// sorted ignoring case.
QStringList opponentSuggestions(const AppState &state, const std::optional<Team> &ownTeam);
// The suggestions containing the typed text (ignoring case); all of them for a blank text.
QStringList filterSuggestions(const QStringList &suggestions, const QString &typed);
// The newest distinct opponents of finished games that are not one of the user's teams:
// 3 in a wide window, 2 otherwise.
QStringList recentOpponents(const AppState &state, bool wide);

// The note under the opponent field once its text reaches kOpponentMaxLength.
QString opponentLimitNote();
// The message under the opponent field, none when the text is acceptable.
std::optional<QString> validateOpponent(const QString &text, const std::optional<Team> &ownTeam);
// The message under the walkover score field, none when the score is acceptable.
std::optional<QString> validateWalkoverScore(const QString &text);

enum class WalkoverOutcome { notWalkover, win, loss, doubleWalkover };
WalkoverOutcome walkoverOutcome(int ourPresent, int opponentPresent);
inline constexpr int kMaxPresentPlayers = 30;

// The games a new game replaces: every unfinished one, of any team, newest first.
QList<Game> unfinishedGamesNewestFirst(const AppState &state);
QString discardPromptTitle(int count);
NamedText discardPromptBody(const QList<Game> &games);

// "dd/MM/yyyy".
QString formatGameDate(const QDate &date);
// "12 por atleta · 8 no resumo por quarto".
QString statsCardSummary(int playerCount, int quarterCount);
// The crest letter of a team name: first character after blanks, in capitals, or "?".
QString crestLetter(const QString &name);

} // namespace tessaly::game
