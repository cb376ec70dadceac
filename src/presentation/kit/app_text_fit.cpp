#include "presentation/kit/app_text_fit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QToolTip>
#include <QVariant>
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
constexpr const char *kNameListProperty = "personNameList";
} // namespace

PersonNameList::PersonNameList(QObject *parent) : QObject(parent) {}

void PersonNameList::add(QWidget *member, const QString &name, std::function<double()> room) {
    m_members.append({member, name, std::move(room), QString()});
    m_names.clear();
}

void PersonNameList::setName(const QWidget *member, const QString &name) {
    for (Member &m : m_members)
        if (m.widget == member) m.name = name;
}

QString PersonNameList::shownFor(const QWidget *member, const QString &name, const QFont &font,
                                 double room) {
    QStringList names;
    QList<double> rooms;
    qsizetype self = -1;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        Member &m = m_members[i];
        if (!m.widget) continue;
        if (m.widget == member) {
            m.name = name;
            self = names.size();
            rooms.append(room);
        } else {
            rooms.append(m.room ? m.room() : 0.0);
        }
        names.append(m.name);
    }
    if (self < 0) return fitPersonName(name, font, room).shown;
    // The rooms and names of a settled layout repeat at every member's paint: fit once.
    if (names != m_names || rooms != m_rooms || font != m_font) {
        const QList<FittedText> fits = fitPersonNames(names, font, rooms);
        m_names = names;
        m_rooms = rooms;
        m_font = font;
        qsizetype k = 0;
        for (Member &m : m_members) {
            if (!m.widget) continue;
            const QString shown = fits[k++].shown;
            if (shown != m.shown && m.widget != member) m.widget->update();
            m.shown = shown;
        }
    }
    qsizetype k = 0;
    for (const Member &m : std::as_const(m_members)) {
        if (!m.widget) continue;
        if (k++ == self) return m.shown;
    }
    return QString();
}

QString paintPersonName(QPainter &p, QWidget *owner, const QRectF &room, const QString &name,
                        const QFont &font, Qt::Alignment align, PersonNameList *list) {
    p.save();
    p.setFont(font);
    const QFont drawn = p.font();
    const QString shown = list ? list->shownFor(owner, name, drawn, room.width())
                               : fitPersonName(name, drawn, room.width()).shown;
    const double shownWidth = QFontMetricsF(drawn).horizontalAdvance(shown);
    p.drawText(room, align | Qt::TextSingleLine | Qt::TextDontClip, shown);
    p.restore();
    noteFittedText(owner, name, shown, room, shownWidth);
    return shown;
}

void addToPersonNameList(QWidget *text, const QString &name, PersonNameList *list) {
    text->setProperty(kFitModeProperty, static_cast<int>(TextFitMode::person));
    text->setProperty(kNameListProperty, QVariant::fromValue(QPointer<QObject>(list)));
    QPointer<QWidget> member(text);
    list->add(text, name, [member] { return member ? double(member->width()) : 0.0; });
    text->update();
}

PersonNameList *personNameListOf(const QWidget *text) {
    const QVariant v = text->property(kNameListProperty);
    if (!v.isValid()) return nullptr;
    return static_cast<PersonNameList *>(v.value<QPointer<QObject>>().data());
}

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
