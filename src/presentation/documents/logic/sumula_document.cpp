/*
 * Computes the figures of a game's score sheet from the export data and draws that sheet as a PDF.
 * sumulaFiguresOf keeps only the events of the exported game, derives the period count and each
 * side's points per period, and builds one roster row per listed player, using rosterOf to choose
 * and order our players. buildSumulaDocument takes those figures and paints, top to bottom, the
 * title, game and official fields, the team boxes, the score-by-period grid, both rosters side by
 * side, timeout fields and signature fields, using drawField, drawHeading, drawGrid and
 * rosterCells. kBlank is shared: it is the fill-in line of empty fields, the name of padding
 * roster rows, and the text drawGrid greys out.
 */
#include "presentation/documents/logic/sumula_document.h"

#include "domain/text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace tessaly {
namespace {

// drawGrid compares cell text with this exact string to draw padding rows in light grey, so
// rosterCells must use the same value.
const QString kBlank = QStringLiteral("_________________________");

// Points per scoring event: bandMade and fg2Made count 2, fg3Made 3, ftMade 1; every other type,
// foulCommitted among them, counts 0.
qint64 pointsOf(EventType t) {
    switch (t) {
    case EventType::bandMade:
    case EventType::fg2Made:
        return 2;
    case EventType::fg3Made:
        return 3;
    case EventType::ftMade:
        return 1;
    default:
        return 0;
    }
}

// Lists the players on our side of the sheet. Recorded starters and substitutes come first; then
// any player with an event in `ours` who is not yet listed is appended, so a player who scored or
// fouled still gets a row.
QList<const Player *> rosterOf(const SumulaExportData &d, const QList<const GameEvent *> &ours) {
    QList<const Player *> roster;
    QSet<qint64> listed;
    // Fewer than five recorded starters is taken as no usable line-up: every player is listed in
    // the order of d.players.
    if (d.starters.size() < 5) {
        for (const Player &p : d.players) roster.append(&p);
    } else {
        QSet<qint64> starters(d.starters.begin(), d.starters.end());
        QSet<qint64> entered;
        for (const Substitution &s : d.substitutions)
            if (s.gameId == d.game.id) entered.insert(s.playerInId);
        for (const Player &p : d.players)
            if (starters.contains(p.id) || entered.contains(p.id)) roster.append(&p);
        // Starters before substitutes, then by jersey number; players without a number sort as
        // 999, after the numbered ones. The sort is stable, so equal keys keep the order of
        // d.players.
        std::stable_sort(roster.begin(), roster.end(), [&](const Player *a, const Player *b) {
            const bool sa = starters.contains(a->id), sb = starters.contains(b->id);
            if (sa != sb) return sa;
            return a->jerseyNumber.value_or(999) < b->jerseyNumber.value_or(999);
        });
    }
    for (const Player *p : roster) listed.insert(p->id);
    QSet<qint64> withEvents;
    for (const GameEvent *e : ours) withEvents.insert(e->playerId);
    // Players are appended in d.players order; `listed` keeps each player to a single row.
    for (const Player &p : d.players)
        if (withEvents.contains(p.id) && !listed.contains(p.id)) {
            roster.append(&p);
            listed.insert(p.id);
        }
    return roster;
}

} // namespace

// Indices 0 to 3 give Q1 to Q4, and later ones count overtimes: index 4 is OT1 and index 5 is OT2.
QString sumulaPeriodLabel(int index) {
    return index < 4 ? QStringLiteral("Q") + QString::number(index + 1)
                     : QStringLiteral("OT") + QString::number(index - 3);
}

SumulaFigures sumulaFiguresOf(const SumulaExportData &d) {
    SumulaFigures f;
    QList<const GameEvent *> ours;
    QList<const OpponentEvent *> theirs;
    for (const GameEvent &e : d.events)
        if (e.gameId == d.game.id) ours.append(&e);
    for (const OpponentEvent &e : d.opponentEvents)
        if (e.gameId == d.game.id) theirs.append(&e);
    const PeriodMap manual = d.opponentManualQuarterScores.value(d.game.id);

    // The period count is the highest period seen in either side's events or in the manual
    // opponent scores. For example, our events up to period 5 give five columns, Q1 to Q4 and OT1.
    qint64 maxPeriod = 0;
    for (const GameEvent *e : ours) maxPeriod = std::max(maxPeriod, e->period);
    for (const OpponentEvent *e : theirs) maxPeriod = std::max(maxPeriod, e->period);
    for (const qint64 period : manual.keys()) maxPeriod = std::max(maxPeriod, period);
    // With no period of 1 or more anywhere, the sheet shows the current period, held between 1 and
    // 4.
    if (maxPeriod < 1) maxPeriod = std::clamp<qint64>(d.currentPeriod, 1, 4);
    // Capped at 10. Events in periods above the cap or below 1 add no period points.
    f.periods = int(std::clamp<qint64>(maxPeriod, 1, 10));

    f.ourPeriodPoints = QList<qint64>(f.periods, 0);
    f.opponentPeriodPoints = QList<qint64>(f.periods, 0);
    QList<bool> opponentEventsIn(f.periods, false);
    for (const GameEvent *e : ours)
        if (e->period >= 1 && e->period <= f.periods)
            f.ourPeriodPoints[e->period - 1] += pointsOf(e->type);
    QList<qint64> fromEvents(f.periods, 0);
    for (const OpponentEvent *e : theirs)
        if (e->period >= 1 && e->period <= f.periods) {
            fromEvents[e->period - 1] += pointsOf(e->type);
            opponentEventsIn[e->period - 1] = true;
        }
    // For each period, the opponent's points come from their events only when opponent stats are
    // on and that period has an opponent event. Otherwise they come from the manual score, whose
    // keys are 1-based, or 0. Example: events only in period 1 and manual {2: 15} give period 1
    // from events and period 2 as 15.
    for (int p = 0; p < f.periods; ++p)
        f.opponentPeriodPoints[p] =
            d.opponentStatsEnabled && opponentEventsIn[p] ? fromEvents[p] : manual.value(p + 1, 0);
    qint64 ourSum = 0, theirSum = 0;
    for (int p = 0; p < f.periods; ++p) {
        ourSum += f.ourPeriodPoints[p];
        theirSum += f.opponentPeriodPoints[p];
    }
    // A stored final score wins over the summed periods, so a total may differ from the sum of its
    // period cells.
    f.ourTotal = d.game.ourScore.value_or(ourSum);
    f.opponentTotal = d.game.opponentScore.value_or(theirSum);

    // Each player's events grouped once.
    QHash<qint64, QList<const GameEvent *>> byPlayer;
    for (const GameEvent *e : ours) byPlayer[e->playerId].append(e);
    for (const Player *p : rosterOf(d, ours)) {
        SumulaRosterRow row;
        row.number = p->jerseyNumber ? QString::number(*p->jerseyNumber) : QStringLiteral("-");
        row.name = capitalizeWords(p->nickname);
        row.periodPoints = QList<qint64>(f.periods, 0);
        // Points count only in periods within the sheet's range, while fouls count from any
        // period.
        for (const GameEvent *e : byPlayer.value(p->id)) {
            if (e->period >= 1 && e->period <= f.periods)
                row.periodPoints[e->period - 1] += pointsOf(e->type);
            if (e->type == EventType::foulCommitted) ++row.fouls;
        }
        for (qint64 v : row.periodPoints) row.points += v;
        f.ourRows.append(row);
    }
    // When opponent stats are off, or no opponent event exists, every opponent player is still
    // listed, but with zero points and fouls.
    const bool opponentCounted = d.opponentStatsEnabled && !theirs.isEmpty();
    QHash<qint64, QList<const OpponentEvent *>> byOpponent;
    if (opponentCounted)
        for (const OpponentEvent *e : theirs) byOpponent[e->opponentPlayerId].append(e);
    for (const OpponentPlayer &p : d.opponentPlayers) {
        SumulaRosterRow row;
        row.number = QString::number(p.jerseyNumber);
        const QString name = p.name.value_or(QString()).trimmed();
        // A missing or blank name falls back to the jersey number, e.g. "Jogador #7".
        row.name =
            name.isEmpty() ? QStringLiteral("Jogador #") + QString::number(p.jerseyNumber) : name;
        row.periodPoints = QList<qint64>(f.periods, 0);
        for (const OpponentEvent *e : byOpponent.value(p.id)) {
            if (e->period >= 1 && e->period <= f.periods)
                row.periodPoints[e->period - 1] += pointsOf(e->type);
            if (e->type == EventType::foulCommitted) ++row.fouls;
        }
        for (qint64 v : row.periodPoints) row.points += v;
        f.opponentRows.append(row);
    }
    return f;
}

// Builds the file name from the team name, the opponent and the game date in dd-MM-yyyy, with the
// names passed through pdfFileName, e.g. sumula_<team>_vs_<opponent>_31-12-2024__nosso.pdf.
QString sumulaFileName(const SumulaExportData &d) {
    return QStringLiteral("sumula_") + pdfFileName(d.team.name) + QStringLiteral("_vs_") +
           pdfFileName(d.game.opponent) + u'_' +
           d.game.date.toQDateTime().date().toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral("__nosso.pdf");
}

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kLightGrey(0xE0, 0xE0, 0xE0);
const QColor kDarkFill(0x14, 0x1A, 0x24);

// One labelled field: "Label: value", or a line to fill in by hand.
void drawField(QPainter &p, const PdfFontSet &fonts, const QRectF &box, const QString &label,
               const std::optional<QString> &value) {
    // A value of only spaces counts as empty and draws the fill-in line.
    const QString v = value.value_or(QString()).trimmed();
    if (!v.isEmpty()) p.fillRect(box, QColor(0xF7, 0xF7, 0xF7));
    p.setPen(QPen(kGrey, 0.5));
    p.drawRect(box);
    const QFont lf = fonts.bold(8);
    const QString l = pdfText(label) + QStringLiteral(": ");
    p.setFont(lf);
    p.setPen(kGrey);
    // The value starts right after the measured label and is cut with an ellipsis at the box's
    // right edge.
    const double lw = QFontMetricsF(lf, p.device()).horizontalAdvance(l);
    const QRectF inner = box.adjusted(4, 0, -4, 0);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, l);
    const QRectF valueBox = inner.adjusted(lw, 0, 0, 0);
    if (v.isEmpty()) {
        p.setFont(fonts.regular(8));
        p.setPen(QColor(0xBD, 0xBD, 0xBD));
        p.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter, kBlank);
    } else {
        const QFont vf = fonts.regular(9);
        p.setFont(vf);
        p.setPen(Qt::black);
        p.drawText(
            valueBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(vf, p.device()).elidedText(pdfText(v), Qt::ElideRight, valueBox.width()));
    }
}

// Returns the heading's line height so the caller can advance y. The text box is a fixed 500
// points wide.
double drawHeading(QPainter &p, const PdfFontSet &fonts, double x, double y, double size,
                   const QString &text) {
    const QFont f = fonts.bold(size);
    const double h = QFontMetricsF(f, p.device()).height();
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(x, y, 500, h), Qt::AlignLeft | Qt::AlignVCenter, pdfText(text));
    return h;
}

// A grid of cells; returns its height.
double drawGrid(QPainter &p, const PdfFontSet &fonts, double x, double y,
                const QList<double> &widths, const QList<QStringList> &rows, double size,
                const QColor &headerFill, const QColor &headerText, const QList<int> &boldColumns,
                int nameColumn) {
    // Every row takes the bold face's height plus 4, so regular rows line up with the bold header.
    // Row 0 is the header, drawn with its fill and text colour. Below it, only `nameColumn` is
    // left-aligned, the other cells are centred, and all text is elided to the cell. The result is
    // rows.size() times that row height.
    const QFont regular = fonts.regular(size), bold = fonts.bold(size);
    const QFontMetricsF m(bold, p.device());
    const double h = m.height() + 4;
    double yy = y;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        double xx = x;
        const QStringList cells = pdfRow(rows[r]);
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QRectF cell(xx, yy, widths[c], h);
            if (r == 0) p.fillRect(cell, headerFill);
            p.setPen(QPen(kLightGrey, 0.4));
            p.drawRect(cell);
            const bool isBold = r == 0 || boldColumns.contains(int(c));
            p.setFont(isBold ? bold : regular);
            p.setPen(r == 0 ? headerText : QColor(Qt::black));
            // Rows with fewer cells than there are widths leave the remaining cells empty.
            const QString text = c < cells.size() ? cells[c] : QString();
            const QRectF inner = cell.adjusted(2, 0, -2, 0);
            const QColor blankColor(0xBD, 0xBD, 0xBD);
            if (text == kBlank) p.setPen(blankColor);
            p.drawText(
                inner,
                (c == nameColumn && r > 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter),
                QFontMetricsF(p.font(), p.device())
                    .elidedText(text, Qt::ElideRight, inner.width() + 0.5));
            xx += widths[c];
        }
        yy += h;
    }
    return yy - y;
}

// Header cells are #, Nome, one label per period, PTS and F. Player rows follow in the same order,
// then blank rows pad the grid to 13 rows counting the header. For example, 8 players get 4
// padding rows, each with kBlank under Nome and empty number, period, PTS and F cells.
QList<QStringList> rosterCells(const QList<SumulaRosterRow> &rows, int periods) {
    QList<QStringList> out;
    QStringList header{QStringLiteral("#"), QStringLiteral("Nome")};
    for (int i = 0; i < periods; ++i) header.append(sumulaPeriodLabel(i));
    header << QStringLiteral("PTS") << QStringLiteral("F");
    out.append(header);
    for (const SumulaRosterRow &r : rows) {
        QStringList cells{r.number, r.name};
        for (qint64 v : r.periodPoints) cells.append(QString::number(v));
        cells << QString::number(r.points) << QString::number(r.fouls);
        out.append(cells);
    }
    while (out.size() < 13) {
        QStringList blank{QString(), kBlank};
        for (int i = 0; i < periods + 2; ++i) blank.append(QString());
        out.append(blank);
    }
    return out;
}

} // namespace

QByteArray buildSumulaDocument(const SumulaExportData &d, const PdfFontSet &fonts) {
    const SumulaFigures f = sumulaFiguresOf(d);
    PdfDocument doc(fonts, QStringLiteral("Súmula do jogo"));
    constexpr double margin = 20;
    doc.startPage(margin);
    QPainter &p = doc.painter();
    const double x = doc.left(), w = doc.width();
    double y = doc.y();

    const QFont titleFont = fonts.bold(18);
    const double th = QFontMetricsF(titleFont, p.device()).height();
    p.setFont(titleFont);
    p.setPen(Qt::black);
    p.drawText(QRectF(x, y, w, th), Qt::AlignCenter, pdfText(QStringLiteral("SÚMULA DO JOGO")));
    y += th + 10;

    // The game and the officials.
    const double half = (w - 10) / 2, fieldH = 14, fieldGap = 4;
    // The left column has four game fields, and Hora is the time of day of the game date. The
    // right column has three referee fields left to fill by hand.
    const QList<std::pair<QString, std::optional<QString>>> left = {
        {QStringLiteral("Campeonato"), d.game.competition},
        {QStringLiteral("Data"), pdfDate(d.game.date)},
        {QStringLiteral("Hora"),
         d.game.date.toQDateTime().time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("Local"), d.game.location},
    };
    for (int i = 0; i < left.size(); ++i)
        drawField(p, fonts, QRectF(x, y + i * (fieldH + fieldGap), half, fieldH), left[i].first,
                  left[i].second);
    for (int i = 0; i < 3; ++i)
        drawField(p, fonts, QRectF(x + half + 10, y + i * (fieldH + fieldGap), half, fieldH),
                  QStringLiteral("Árbitro ") + QString::number(i + 1), std::nullopt);
    // Advances by four field rows, the taller of the two columns.
    y += 4 * (fieldH + fieldGap) + 8;

    // The two teams.
    const QFont teamFont = fonts.bold(12);
    const double teamH = QFontMetricsF(teamFont, p.device()).height();
    // Box height: 6 of padding, the team name line, a gap of 4, the 12-point coach field, and 6 of
    // padding.
    const double boxH = 6 + teamH + 4 + 12 + 6;
    const QStringList names{d.team.name.toUpper(), d.game.opponent.toUpper()};
    for (int i = 0; i < 2; ++i) {
        const QRectF box(x + i * (half + 10), y, half, boxH);
        p.fillRect(box, QColor(0xF5, 0xF5, 0xF5));
        p.setPen(QPen(kGrey, 0.6));
        p.drawRect(box);
        p.setFont(teamFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(box.x() + 6, box.y() + 6, box.width() - 12, teamH),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(teamFont, p.device())
                       .elidedText(pdfText(names[i]), Qt::ElideRight, box.width() - 12));
        drawField(p, fonts, QRectF(box.x() + 6, box.y() + 6 + teamH + 4, box.width() - 12, 12),
                  QStringLiteral("Técnico"), std::nullopt);
    }
    y += boxH + 12;

    // Score by period.
    y += drawHeading(p, fonts, x, y, 10, QStringLiteral("Placar por período")) + 4;
    QList<QStringList> score;
    QStringList header{QString()};
    for (int i = 0; i < f.periods; ++i) header.append(sumulaPeriodLabel(i));
    header.append(QStringLiteral("Total"));
    QStringList ourRow{d.team.name}, theirRow{d.game.opponent};
    for (int i = 0; i < f.periods; ++i) {
        ourRow.append(QString::number(f.ourPeriodPoints[i]));
        theirRow.append(QString::number(f.opponentPeriodPoints[i]));
    }
    ourRow.append(QString::number(f.ourTotal));
    theirRow.append(QString::number(f.opponentTotal));
    score << header << ourRow << theirRow;
    // The team name column takes 34% of the width, and the periods and Total share the rest
    // evenly. With 4 periods each of those 5 columns gets 0.132 of the width. Only the Total
    // column, index periods + 1, is bold in the body rows.
    QList<double> scoreWidths{w * 0.34};
    const double periodWidth = (w - w * 0.34) / (f.periods + 1);
    for (int i = 0; i <= f.periods; ++i) scoreWidths.append(periodWidth);
    y += drawGrid(p, fonts, x, y, scoreWidths, score, 8, QColor(0xE0, 0xE0, 0xE0), Qt::black,
                  {f.periods + 1}, 0) +
         12;

    // Both rosters side by side.
    y += drawHeading(p, fonts, x, y, 10, QStringLiteral("Elenco e estatísticas")) + 4;
    const QList<QStringList> ours = rosterCells(f.ourRows, f.periods);
    const QList<QStringList> theirs = rosterCells(f.opponentRows, f.periods);
    const QFont barFont = fonts.bold(9);
    const double barH = QFontMetricsF(barFont, p.device()).height() + 6;
    // Matches drawGrid's row height at size 7, so tableH is the height the taller roster will
    // take, bar included.
    const double rowH = QFontMetricsF(fonts.bold(7), p.device()).height() + 4;
    const double tableH = barH + rowH * std::max(ours.size(), theirs.size());
    // When the rosters do not fit below, the whole page's room is requested and y is read back
    // from the document, since the local y is not tracked by it.
    if (y + tableH > doc.bottom()) {
        doc.ensureSpace(doc.bottom()); // a fresh page for the rosters
        y = doc.y();
    }
    const QStringList sideNames{d.team.name, d.game.opponent};
    const QList<QList<QStringList>> sides{ours, theirs};
    for (int i = 0; i < 2; ++i) {
        const double bx = x + i * (half + 10);
        p.fillRect(QRectF(bx, y, half, barH), kDarkFill);
        p.setFont(barFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(bx + 6, y, half - 12, barH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(barFont, p.device())
                       .elidedText(pdfText(sideNames[i]), Qt::ElideRight, half - 12));
        // Column widths: 16 for #, 21 for each period and for PTS and F, and the name takes what
        // is left, at least 40. For example, with half at 270 and 4 periods the fixed columns use
        // 142 and the name gets 128. With many periods the 40 minimum can make a grid wider than
        // half.
        QList<double> widths{16, 0};
        const double small = 21;
        for (int c = 0; c < f.periods + 2; ++c) widths.append(small);
        double used = 0;
        for (double v : widths) used += v;
        widths[1] = std::max(40.0, half - used);
        const double gridH = drawGrid(p, fonts, bx, y + barH, widths, sides[i], 7,
                                      QColor(0x42, 0x42, 0x42), Qt::white, {}, 1);
        p.setPen(QPen(kGrey, 0.6));
        // NoBrush keeps the outline from filling over the bar and grid just drawn.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(bx, y, half, barH + gridH));
    }
    y += tableH + 12;

    drawField(p, fonts, QRectF(x, y, half, 12),
              QStringLiteral("Tempos técnicos (") + d.team.name + u')', std::nullopt);
    drawField(p, fonts, QRectF(x + half + 10, y, half, 12),
              QStringLiteral("Tempos técnicos (") + d.game.opponent + u')', std::nullopt);
    y += 12 + 12;

    y += drawHeading(p, fonts, x, y, 9, QStringLiteral("Assinaturas")) + 4;
    const QStringList signatures{QStringLiteral("Árbitro"), QStringLiteral("Fiscal"),
                                 QStringLiteral("Apontador"), QStringLiteral("Cronometrista")};
    // Four equal signature boxes with three gaps of 6 points between them fill the page width.
    const double quarter = (w - 3 * 6) / 4;
    for (int i = 0; i < 4; ++i)
        drawField(p, fonts, QRectF(x + i * (quarter + 6), y, quarter, 20), signatures[i],
                  std::nullopt);
    return doc.finish();
}

} // namespace tessaly
