#pragma once

#include "presentation/kit/logic/text_fit.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

class QFont;
class QPainter;
class QWidget;

namespace tessaly {

// What one painted text of a widget showed in which room: kept for the tooltip, for
// accessibility and for checking that nothing is cut without a trace.
struct FittedTextNote {
    QString whole;
    QString shown;
    QRectF room;
    double shownWidth = 0;
};

// Records that `owner` shows `shown` for `whole` in `room` (its own coordinates). The notes
// of a widget start afresh at each of its paints. While any of its texts is cut, the whole
// texts are its tooltip and accessible description (a tooltip the widget set itself is left
// alone), and a widget without an accessible name takes the first whole text as its name.
void noteFittedText(QWidget *owner, const QString &whole, const QString &shown, const QRectF &room,
                    double shownWidth);

// Fits `text` into one line of `room` (see fitText), paints it with `align` in the
// painter's pen and notes it on `owner`. Returns the shown text.
QString paintFittedText(QPainter &p, QWidget *owner, const QRectF &room, const QString &text,
                        const QFont &font, Qt::Alignment align,
                        TextFitMode mode = TextFitMode::end);

// The same with the text's left end and baseline at `origin`, `room` wide.
QString paintFittedTextAt(QPainter &p, QWidget *owner, const QPointF &origin, double room,
                          const QString &text, const QFont &font,
                          TextFitMode mode = TextFitMode::end);

// The names of one list of people (tiles, rows, cards, options), fitted together so that no
// two different names read alike (see fitPersonNames). Each member widget tells the list its
// name and how to read its room; when one member paints, the names are fitted with every
// member's current room, and members whose shown name changed are painted again.
class PersonNameList final : public QObject {
public:
    explicit PersonNameList(QObject *parent = nullptr);

    // `member` shows `name` in the width `room` gives for its current geometry.
    void add(QWidget *member, const QString &name, std::function<double()> room);
    // `member` shows another name from now on.
    void setName(const QWidget *member, const QString &name);
    // The name `member` shows in `room` of `font`, fitted with the others.
    QString shownFor(const QWidget *member, const QString &name, const QFont &font, double room);

private:
    struct Member {
        QPointer<QWidget> widget;
        QString name;
        std::function<double()> room;
        QString shown;
    };
    QList<Member> m_members;
    QFont m_font;
    QStringList m_names;
    QList<double> m_rooms;
};

// Paints a person's name as paintFittedText does, shortened as a person's name and, with a
// list, fitted with the list's other names. Returns the shown text.
QString paintPersonName(QPainter &p, QWidget *owner, const QRectF &room, const QString &name,
                        const QFont &font, Qt::Alignment align, PersonNameList *list = nullptr);

// Makes the kit's text widget (AppText) showing `name` fit it with `list`'s other names.
void addToPersonNameList(QWidget *text, const QString &name, PersonNameList *list);
PersonNameList *personNameListOf(const QWidget *text);

// Where the kit's text widget (AppText) cuts a text too long for its room: the end by
// default, the middle for names.
void setTextFitMode(QWidget *text, TextFitMode mode);
TextFitMode textFitModeOf(const QWidget *text);

// The widget `p` paints on, or none when it paints a picture or a printed page.
QWidget *paintedWidget(const QPainter &p);

// The notes of the widget's last paint.
QList<FittedTextNote> fittedTextNotes(const QWidget *owner);

} // namespace tessaly
