#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly {

// Whether the days fall in more than one year: a list of such days names the year of each.
bool spansYears(const QList<QDate> &days);

// "28/07", or "28/07/24" when the day belongs to a list that spans years.
QString shortDayText(QDate day, bool withYear);

// "01/02 – 30/06" for a period within the current year, else each end with its year
// ("01/02/24 – 30/06/25").
QString shortPeriodText(QDate from, QDate to, QDate today = QDate::currentDate());

// One word for each name that tells it from the others in the list: its rarest word, with
// the words every club name shares ("Clube", "Associação", "Esporte"…) and linking words
// ("de", "do"…) only when nothing else is left. "Clube de Regatas do Flamengo" and
// "Clube de Regatas Vasco da Gama" become "Flamengo" and "Vasco".
QStringList distinctShortNames(const QStringList &names);

} // namespace tessaly
