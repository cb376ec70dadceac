#pragma once

#include "domain/date_time.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tessaly {

// The selection of the compact date range picker.
struct DateRangeSelection {
    std::optional<QDate> start;
    std::optional<QDate> end;

    void tap(QDate day);
    bool inRange(QDate day) const;
    bool isStart(QDate day) const { return start && *start == day; }
    bool isEnd(QDate day) const { return end && *end == day; }
    bool complete() const { return start && end; }
    // "Início: 05/03/2025 — toque no fim", "05/03/2025 – 10/03/2025", or empty.
    QString caption() const;
};

// The day of a cell of the six-week grid of a month (week from Sunday), or none for an
// empty cell.
std::optional<int> monthGridDay(QDate firstOfMonth, int row, int column);
// "Março 2025".
QString monthTitle(QDate firstOfMonth);

// Local midnight of a day, the form in which ranges travel.
DateTime dateTimeOfDay(QDate day);
QDate dayOf(const DateTime &dateTime);

} // namespace tessaly
