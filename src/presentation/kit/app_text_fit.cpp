#include "presentation/kit/app_text_fit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace tessaly {

namespace {

// Lives on a widget that paints fitted texts: forgets the notes when a new paint begins and
// remembers which tooltip and description it put there, so it never takes over the
// widget's own.
class FitTrace final : public QObject {
public:
    explicit FitTrace(QWidget *owner) : QObject(owner), m_owner(owner) {
        setObjectName(QStringLiteral("textFitTrace"));
        owner->installEventFilter(this);
    }

    static FitTrace *of(const QWidget *owner) {
        return owner->findChild<FitTrace *>(QStringLiteral("textFitTrace"),
                                            Qt::FindDirectChildrenOnly);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_owner) return false;
        if (event->type() == QEvent::Paint) {
            // A paint that fits no text (a button showing only its glyph) leaves none.
            m_notes.clear();
            refresh();
        }
        if (event->type() == QEvent::ToolTip) {
            // A table or list that paints many texts tells the one under the pointer.
            const auto *help = static_cast<QHelpEvent *>(event);
            for (const FittedTextNote &n : m_notes)
                if (n.shown != n.whole && n.room.contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), n.whole, m_owner);
                    return true;
                }
        }
        return false;
    }

    void add(const FittedTextNote &note) {
        // A widget repainted without a paint event (drawn into a picture) would otherwise
        // keep growing: the same text in the same room replaces its earlier note.
        for (FittedTextNote &n : m_notes)
            if (n.room == note.room && n.whole == note.whole) {
                n = note;
                refresh();
                return;
            }
        m_notes.append(note);
        refresh();
    }

    QList<FittedTextNote> notes() const { return m_notes; }

private:
    void refresh() {
        QStringList cut;
        for (const FittedTextNote &n : m_notes)
            if (n.shown != n.whole && !cut.contains(n.whole)) cut.append(n.whole);
        const QString trace = cut.join(QLatin1Char('\n'));
        // A widget of a few texts shows them all in its tooltip; a longer list of cells
        // shows the one under the pointer (above).
        if (m_owner->toolTip() == m_tooltip && trace != m_tooltip && m_notes.size() <= 4) {
            m_owner->setToolTip(trace);
            m_tooltip = trace;
        }
        if (m_owner->accessibleDescription() == m_description && trace != m_description) {
            m_owner->setAccessibleDescription(trace);
            m_description = trace;
        }
        if (m_owner->accessibleName().isEmpty() && !m_notes.isEmpty())
            m_owner->setAccessibleName(m_notes.first().whole);
    }

    QWidget *m_owner;
    QList<FittedTextNote> m_notes;
    QString m_tooltip;
    QString m_description;
};

} // namespace

void noteFittedText(QWidget *owner, const QString &whole, const QString &shown, const QRectF &room,
                    double shownWidth) {
    if (!owner) return;
    FitTrace *trace = FitTrace::of(owner);
    if (!trace) trace = new FitTrace(owner);
    trace->add({whole, shown, room, shownWidth});
}

QString paintFittedText(QPainter &p, QWidget *owner, const QRectF &room, const QString &text,
                        const QFont &font, Qt::Alignment align, TextFitMode mode) {
    p.save();
    p.setFont(font);
    // Measured in the font as the painter resolved it against the widget's own font: a
    // property the widget sets (letter spacing, kerning) widens the drawn text.
    const QFont drawn = p.font();
    const FittedText fit = fitText(text, drawn, room.width(), mode);
    const double shownWidth = QFontMetricsF(drawn).horizontalAdvance(fit.shown);
    // Never clipped: a rounding of the measure must not cost a glyph its edge.
    p.drawText(room, align | Qt::TextSingleLine | Qt::TextDontClip, fit.shown);
    p.restore();
    noteFittedText(owner, text, fit.shown, room, shownWidth);
    return fit.shown;
}

QString paintFittedTextAt(QPainter &p, QWidget *owner, const QPointF &origin, double room,
                          const QString &text, const QFont &font, TextFitMode mode) {
    const QFontMetricsF fm(font);
    const QRectF box(origin.x(), origin.y() - fm.ascent(), std::max(0.0, room), fm.height());
    return paintFittedText(p, owner, box, text, font, Qt::AlignLeft | Qt::AlignTop, mode);
}

namespace {
constexpr const char *kFitModeProperty = "textFitMode";
} // namespace

void setTextFitMode(QWidget *text, TextFitMode mode) {
    text->setProperty(kFitModeProperty, static_cast<int>(mode));
    text->update();
}

TextFitMode textFitModeOf(const QWidget *text) {
    return static_cast<TextFitMode>(text->property(kFitModeProperty).toInt());
}

QWidget *paintedWidget(const QPainter &p) {
    QPaintDevice *device = p.device();
    return device && device->devType() == QInternal::Widget ? static_cast<QWidget *>(device)
                                                            : nullptr;
}

QList<FittedTextNote> fittedTextNotes(const QWidget *owner) {
    const FitTrace *trace = owner ? FitTrace::of(owner) : nullptr;
    return trace ? trace->notes() : QList<FittedTextNote>{};
}

} // namespace tessaly
