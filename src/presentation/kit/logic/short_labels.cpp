/*
 * Builds the short texts of compact labels. Days read "dd/MM", with a two-digit year when a list
 * of days crosses years: spansYears decides and shortDayText formats. Both ends of a period share
 * that choice. distinctShortNames counts, for each lowercased word, how many names contain it,
 * then keeps each name's word with the lowest count, penalising generic or one-letter words.
 */
#include "presentation/kit/logic/short_labels.h"

#include "domain/text.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace tessaly {

namespace {

// Words that name the kind of club rather than the club.
bool isGenericWord(const QString &lower) {
    // Checked against lowercased words, so every entry is written in lower case, with and without
    // accents.
    static const QSet<QString> words{
        QStringLiteral("de"),         QStringLiteral("do"),          QStringLiteral("da"),
        QStringLiteral("dos"),        QStringLiteral("das"),         QStringLiteral("e"),
        QStringLiteral("clube"),      QStringLiteral("club"),        QStringLiteral("associação"),
        QStringLiteral("associacao"), QStringLiteral("esporte"),     QStringLiteral("esportes"),
        QStringLiteral("esportiva"),  QStringLiteral("esportivo"),   QStringLiteral("desportiva"),
        QStringLiteral("desportivo"), QStringLiteral("sociedade"),   QStringLiteral("regatas"),
        QStringLiteral("recreativa"), QStringLiteral("recreativo"),  QStringLiteral("atlética"),
        QStringLiteral("atlético"),   QStringLiteral("atletica"),    QStringLiteral("atletico"),
        QStringLiteral("grêmio"),     QStringLiteral("gremio"),      QStringLiteral("futebol"),
        QStringLiteral("basquete"),   QStringLiteral("basquetebol"), QStringLiteral("sport"),
        QStringLiteral("sports"),     QStringLiteral("athletic"),    QStringLiteral("equipe"),
        QStringLiteral("time"),       QStringLiteral("academia"),    QStringLiteral("centro"),
        QStringLiteral("ec"),         QStringLiteral("fc"),          QStringLiteral("ac"),
        QStringLiteral("sc"),         QStringLiteral("aa"),          QStringLiteral("ad"),
        QStringLiteral("cr"),         QStringLiteral("cd"),          QStringLiteral("ae")};
    return words.contains(lower);
}

} // namespace

// Invalid dates are skipped, so an empty list or a single year gives false. 31/12/2024 followed by
// 02/01/2025 gives true at the second day.
bool spansYears(const QList<QDate> &days) {
    int year = 0;
    for (const QDate &d : days) {
        if (!d.isValid()) continue;
        if (year != 0 && d.year() != year) return true;
        year = d.year();
    }
    return false;
}

QString shortDayText(QDate day, bool withYear) {
    return day.toString(withYear ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd/MM"));
}

QString shortPeriodText(QDate from, QDate to, QDate today) {
    // Both ends take the year when they differ from each other or the start is not in today's
    // year: 01/02/2024 to 30/06/2024, seen in 2025, gives "01/02/24 – 30/06/24".
    const bool withYear = from.year() != to.year() || from.year() != today.year();
    return shortDayText(from, withYear) + QStringLiteral(" – ") + shortDayText(to, withYear);
}

QStringList distinctShortNames(const QStringList &names) {
    // How many names use each word, counted once per name.
    QHash<QString, int> uses;
    QList<QStringList> words;
    for (const QString &name : names) {
        words.append(wordsOf(name));
        // Lowercased and deduplicated, so a word repeated in one name still counts as one use.
        QSet<QString> seen;
        for (const QString &w : words.last()) seen.insert(w.toLower());
        for (const QString &w : seen) ++uses[w];
    }
    QStringList out;
    for (const QStringList &ws : words) {
        QString best;
        int bestScore = std::numeric_limits<int>::max();
        for (const QString &w : ws) {
            const QString lower = w.toLower();
            // A word of one letter or a generic one only wins when the name has nothing else;
            // among the rest the rarest wins, the earliest on a tie.
            const int penalty = isGenericWord(lower) || w.size() < 2 ? 1000 : 0;
            const int score = penalty + uses.value(lower);
            // The strict comparison keeps the earlier word on a tie. In "Clube de Regatas Vasco da
            // Gama" beside "Clube de Regatas do Flamengo", Vasco and Gama both score 1, so Vasco
            // is kept.
            if (score < bestScore) {
                best = w;
                bestScore = score;
            }
        }
        out.append(best);
    }
    return out;
}

} // namespace tessaly
