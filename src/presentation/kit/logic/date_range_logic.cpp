/*
 * Holds the two taps of a date range picker and lays out a month grid. It also converts between
 * days and local midnights.
 */
#include "presentation/kit/logic/date_range_logic.h"

#include <QLocale>

namespace tessaly {

namespace {

QString ddMMyyyy(QDate d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

void DateRangeSelection::tap(QDate day) {
    // A first tap, or any tap after a complete range, starts over. A second tap earlier than the
    // start swaps the two: start 10, then tap 5, gives 5–10.
    if (!start || (start && end)) {
        start = day;
        end.reset();
        return;
    }
    if (day < *start) {
        end = start;
        start = day;
    } else {
        end = day;
    }
}

bool DateRangeSelection::inRange(QDate day) const {
    return start && end && day >= *start && day <= *end;
}

QString DateRangeSelection::caption() const {
    if (start && end) return ddMMyyyy(*start) + QStringLiteral(" – ") + ddMMyyyy(*end);
    if (start)
        return QStringLiteral("Início: ") + ddMMyyyy(*start) + QStringLiteral(" — toque no fim");
    if (end) return ddMMyyyy(*end);
    return {};
}

std::optional<int> monthGridDay(QDate firstOfMonth, int row, int column) {
    // Sunday opens the week. A month starting on a Wednesday (3) leaves cells 0–2 of row 0 empty,
    // and column 3 holds day 1.
    const int offset = firstOfMonth.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    const int day = row * 7 + column - offset + 1;
    if (day < 1 || day > firstOfMonth.daysInMonth()) return std::nullopt;
    return day;
}

QString monthTitle(QDate firstOfMonth) {
    QString text =
        QLocale(QStringLiteral("pt_BR")).toString(firstOfMonth, QStringLiteral("MMMM yyyy"));
    if (text.isEmpty()) text = QLocale().toString(firstOfMonth, QStringLiteral("MMMM yyyy"));
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

DateTime dateTimeOfDay(QDate day) {
    return DateTime::fromQDateTime(QDateTime(day, QTime(0, 0), Qt::LocalTime));
}

QDate dayOf(const DateTime &dateTime) { return dateTime.toQDateTime().toLocalTime().date(); }

} // namespace tessaly
