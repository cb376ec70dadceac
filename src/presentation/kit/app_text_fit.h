#pragma once

#include "presentation/kit/logic/text_fit.h"

#include <QList>
#include <QRectF>
#include <QString>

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

// Where the kit's text widget (AppText) cuts a text too long for its room: the end by
// default, the middle for names.
void setTextFitMode(QWidget *text, TextFitMode mode);
TextFitMode textFitModeOf(const QWidget *text);

// The widget `p` paints on, or none when it paints a picture or a printed page.
QWidget *paintedWidget(const QPainter &p);

// The notes of the widget's last paint.
QList<FittedTextNote> fittedTextNotes(const QWidget *owner);

} // namespace tessaly
