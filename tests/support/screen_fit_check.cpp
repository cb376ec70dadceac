#include "support/screen_fit_check.h"

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "support/text_fit_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tessaly::test {

namespace {

// A rounding of a layout may cost a box its last pixel without costing a glyph anything.
constexpr int kSlack = 1;
// A glyph's ink may hang a pixel or two past its advance (a bold "S", an italic end) where a
// rounding of its room puts the edge: that costs no letter its shape.
constexpr int kInkSlack = 2;

bool isViewport(const QWidget *w) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

// Whether a scroll area moves its content the one way or the other. An area with its bar
// turned off does not: what lies past its view there is cut, not scrolled away.
bool scrollsAcross(const QAbstractScrollArea *area) {
    return area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
           area->horizontalScrollBar()->maximum() > 0;
}

bool scrollsDown(const QAbstractScrollArea *area) {
    return area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
           area->verticalScrollBar()->maximum() > 0;
}

QRect boxIn(const QWidget *w, const QWidget *window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QString shortened(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

QString textOf(const QWidget *w) {
    if (const auto *t = qobject_cast<const AppText *>(w)) return t->text();
    if (const auto *l = qobject_cast<const QLabel *>(w)) return l->text();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        return b->text();
    const QList<FittedTextNote> notes = fittedTextNotes(w);
    if (!notes.isEmpty()) return notes.first().whole;
    return w->accessibleName();
}

QString nameOf(const QWidget *w) {
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) out += QStringLiteral(" '%1'").arg(w->objectName());
    const QString text = textOf(w);
    if (!text.isEmpty()) out += QStringLiteral(" \"%1\"").arg(shortened(text));
    return out;
}

// The widget, and for a plain box the nearest widget around it that says what it is.
QString describe(const QWidget *w) {
    QString out = nameOf(w);
    if (out != QLatin1String("QWidget")) return out;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const QString around = nameOf(p);
        if (around != QLatin1String("QWidget")) return out + QStringLiteral(" in ") + around;
    }
    return out;
}

// What of `box` (in the window's coordinates) the boxes around `w` cut, or nothing. A scroll
// area's view cuts only across the way it does not scroll: the other way, what lies past it
// is scrolled away, and so is anything past the boxes around the area.
QString cutBy(const QWidget *w, const QWidget *window, const QRectF &box, bool vertical) {
    bool across = true;
    bool down = vertical;
    for (const QWidget *p = w->parentWidget(); p && (across || down); p = p->parentWidget()) {
        if (isViewport(p)) {
            const auto *area = static_cast<const QAbstractScrollArea *>(p->parentWidget());
            across = across && !scrollsAcross(area);
            down = down && !scrollsDown(area);
        }
        const QRect room = boxIn(p, window);
        QStringList sides;
        const auto side = [&](double by, const char *name) {
            if (by > kSlack)
                sides << QStringLiteral("%1 by %2 px").arg(QLatin1String(name)).arg(std::ceil(by));
        };
        if (across) {
            side(room.left() - box.left(), "on the left");
            side(box.right() - (room.left() + room.width()), "on the right");
        }
        if (down) {
            side(room.top() - box.top(), "at the top");
            side(box.bottom() - (room.top() + room.height()), "at the bottom");
        }
        if (!sides.isEmpty())
            return QStringLiteral("cut by %1 %2")
                .arg(p == window ? QStringLiteral("the window's edge") : describe(p),
                     sides.join(QStringLiteral(", ")));
        if (p == window) break;
    }
    return {};
}

double alignedLeft(Qt::Alignment align, double room, double used) {
    if (align & Qt::AlignHCenter) return (room - used) / 2;
    if (align & Qt::AlignRight) return room - used;
    return 0;
}

double alignedTop(Qt::Alignment align, double room, double used) {
    if (align & Qt::AlignVCenter) return (room - used) / 2;
    if (align & Qt::AlignBottom) return room - used;
    return 0;
}

// Where a kit text draws its lines, in its own coordinates, and the faults of its height.
QRectF appTextBox(const AppText *t, QStringList &faults) {
    const int need =
        t->hasHeightForWidth() ? t->heightForWidth(t->width()) : t->minimumSizeHint().height();
    if (need > t->height() + kSlack)
        faults << QStringLiteral("%1: its lines need %2 px of height, it has %3")
                      .arg(describe(t))
                      .arg(need)
                      .arg(t->height());
    double widest = 0;
    for (const FittedTextNote &n : fittedTextNotes(t)) widest = std::max(widest, n.shownWidth);
    if (widest <= 0) widest = t->width();
    widest = std::min<double>(widest, t->width());
    return QRectF(alignedLeft(t->alignment(), t->width(), widest),
                  alignedTop(t->alignment(), t->height(), need), widest, need);
}

// A wrapped kit text whose lines part a word between its letters (with no "…" to say so), or a
// cut name at its "…": the lines read as other words. A file's path is not words: the kit
// breaks it where it must.
void checkLineBreaks(const AppText *t, QStringList &faults) {
    if (!t->hasHeightForWidth() || t->width() <= 0) return;
    const QStringList lines = t->shownLines(t->width());
    if (lines.size() < 2) return;
    const QList<FittedTextNote> notes = fittedTextNotes(t);
    const QString shown = notes.isEmpty() ? t->text() : notes.first().shown;
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == kEllipsis.front(); };
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString &before = lines[i];
        const QString &after = lines[i + 1];
        if (before.isEmpty() || after.isEmpty() || !inWord(before.back()) || !inWord(after.front()))
            continue;
        const QString end = before.section(u' ', -1);
        const QString start = after.section(u' ', 0, 0);
        // A file's path breaks where it must: all of it is needed.
        if (end.contains(u'/') || end.contains(u'\\')) continue;
        const QString joined = end + start;
        const auto apart = [&](const QString &text) {
            return text.contains(end + QLatin1Char(' ') + start) ||
                   text.contains(end + QLatin1Char('\n') + start);
        };
        if ((shown.contains(joined) && !apart(shown)) ||
            (t->text().contains(joined) && !apart(t->text())))
            faults << QStringLiteral("%1: \"%2\" is broken over two lines inside a word (\"%3\" | "
                                     "\"%4\")")
                          .arg(describe(t), joined, end, start);
    }
}

QRectF labelBox(const QLabel *l, QStringList &faults) {
    const QRect inside = l->contentsRect();
    if (l->wordWrap()) {
        const int need = l->heightForWidth(l->width());
        if (need > l->height() + kSlack)
            faults << QStringLiteral("%1: its lines need %2 px of height, it has %3")
                          .arg(describe(l))
                          .arg(need)
                          .arg(l->height());
        return QRectF(inside.left(), inside.top(), inside.width(), std::max(need, inside.height()));
    }
    const QFontMetricsF fm(l->font());
    const double used = std::min<double>(fm.horizontalAdvance(l->text()), inside.width());
    const double high = fm.height() * (l->text().count(QLatin1Char('\n')) + 1);
    if (high > inside.height() + kSlack)
        faults << QStringLiteral("%1: its text needs %2 px of height, it has %3")
                      .arg(describe(l))
                      .arg(std::ceil(high))
                      .arg(inside.height());
    return QRectF(inside.left() + alignedLeft(l->alignment(), inside.width(), used),
                  inside.top() + alignedTop(l->alignment(), inside.height(), high), used, high);
}

// A standard button (not the kit's, which fit their labels as they paint) narrower than its
// label; its box is where the label may be drawn.
QRectF standardButtonBox(const QAbstractButton *b, QStringList &faults) {
    if (b->text().isEmpty()) return {};
    const QSize need = b->minimumSizeHint();
    const int labelWidth = QFontMetrics(b->font()).horizontalAdvance(b->text());
    QStyleOptionButton option;
    option.initFrom(b);
    const QStyle::SubElement contents = qobject_cast<const QPushButton *>(b)
                                            ? QStyle::SE_PushButtonContents
                                            : QStyle::SE_CheckBoxContents;
    const QRect room = b->style()->subElementRect(contents, &option, b);
    if (labelWidth > room.width() + kSlack || need.height() > b->height() + kSlack)
        faults << QStringLiteral("%1: its label needs %2×%3 px, it has %4×%5")
                      .arg(describe(b))
                      .arg(labelWidth)
                      .arg(need.height())
                      .arg(room.width())
                      .arg(b->height());
    return QRectF(b->rect());
}

void checkTabs(const QTabBar *bar, const QWidget *window, QStringList &faults) {
    const QRect box = boxIn(bar, window);
    const int left = std::max(box.left(), 0);
    const int right = std::min(box.right(), window->width() - 1);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        const QRect tab = bar->tabRect(i).translated(box.topLeft());
        if (tab.left() + kSlack < left || tab.right() - kSlack > right)
            faults << QStringLiteral("%1: the tab \"%2\" lies outside what the window shows")
                          .arg(describe(bar), bar->tabText(i));
        // A bar that elides its labels shows "…" where one does not fit.
        const double need = QFontMetricsF(bar->font()).horizontalAdvance(bar->tabText(i));
        if (bar->elideMode() == Qt::ElideNone && need > tab.width() + kSlack)
            faults << QStringLiteral("%1: the tab \"%2\" needs %3 px, it has %4")
                          .arg(describe(bar), bar->tabText(i))
                          .arg(std::ceil(need))
                          .arg(tab.width());
    }
}

// The texts a paint draws, caught on their way to a device: whatever paints them (the kit's
// texts, labels, a widget's own drawText), each with the widget that drew it and where its
// glyphs' ink lies.
struct PaintedText {
    QPointer<QWidget> widget;
    QString text;
    QRectF ink; // in the device's coordinates
};

// Where the glyphs of `text` put ink, from its left end on the baseline, as a line lays them
// out: with the font's letter spacing, which the font's own bounding box leaves out.
QRectF inkOf(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e7);
    layout.endLayout();
    if (!line.isValid()) return {};
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            ink |= raw.boundingRect(glyphs[i]).translated(at[i]);
    }
    // The layout puts the baseline at the line's ascent.
    return ink.translated(0, -line.ascent());
}

class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override {
        if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &at, const QTextItem &item) override {
        const QString text = item.text();
        // Blanks and marks that are not seen (the joiner that keeps words on one line) draw
        // no ink.
        if (std::all_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Format; }))
            return;
        QWidget *widget = nullptr;
        if (QPaintDevice *device = painter()->device();
            device && device->devType() == QInternal::Widget)
            widget = static_cast<QWidget *>(device);
        const QRectF ink = inkOf(text, item.font()).translated(at);
        texts.append({widget, text, m_transform.mapRect(ink)});
    }

    QList<PaintedText> texts;

private:
    QTransform m_transform;
};

class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget *like) : m_like(like) {}
    ~TextRecorder() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<PaintedText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_like->width();
        case PdmHeight:
            return m_like->height();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDpiX:
            return m_like->logicalDpiX();
        case PdmDpiY:
            return m_like->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like->physicalDpiY();
        case PdmWidthMM:
            return m_like->widthMM();
        case PdmHeightMM:
            return m_like->heightMM();
        case PdmNumColors:
            return m_like->colorCount();
        case PdmDepth:
            return m_like->depth();
        }
        return 0;
    }

private:
    const QWidget *m_like;
    mutable TextRecordingEngine m_engine;
};

bool isFigure(const QString &text) {
    static const QRegularExpression figure(QStringLiteral("^[-+−]?\\d[\\d\\s×x:%.,/+−-]*$"));
    return figure.match(text.trimmed()).hasMatch();
}

// Texts across the window: a cut that shows nothing but "…", a figure cut, and two different
// texts that read the same.
void checkNotes(const QList<const QWidget *> &painted, QStringList &faults) {
    QHash<QString, QPair<QString, const QWidget *>> readAs;
    QSet<QString> reported;
    for (const QWidget *w : painted) {
        for (const FittedTextNote &n : fittedTextNotes(w)) {
            if (n.shown == n.whole) continue;
            if (!n.whole.isEmpty() && (n.shown.isEmpty() || n.shown == kEllipsis))
                faults << QStringLiteral("%1: shows nothing of \"%2\"")
                              .arg(describe(w), shortened(n.whole));
            else if (isFigure(n.whole))
                faults << QStringLiteral("%1: the figure \"%2\" reads \"%3\"")
                              .arg(describe(w), n.whole, n.shown);
            const auto seen = readAs.constFind(n.shown);
            if (seen == readAs.cend()) {
                readAs.insert(n.shown, {n.whole, w});
            } else if (seen->first != n.whole && !reported.contains(n.shown)) {
                reported.insert(n.shown);
                faults << QStringLiteral("%1 and %2: \"%3\" and \"%4\" both read \"%5\"")
                              .arg(describe(seen->second), describe(w), shortened(seen->first),
                                   shortened(n.whole), n.shown);
            }
        }
    }
}

} // namespace

QStringList screenFitFaults(QWidget *window) {
    // Rendering sends each widget its paint event, which is when texts are fitted: only
    // what was painted now has notes of this screen.
    (void)window->grab();
    QStringList faults;
    const QRect windowBox = window->rect();
    QSet<const QWidget *> past;     // reaches past the window, or cut by a box around it
    QList<const QWidget *> painted; // shows at least a part of itself
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0 || w->isWindow())
            continue;
        // A shadow or a glow that the pointer passes through may spread past the window.
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->children().isEmpty() &&
            textOf(w).isEmpty())
            continue;
        const QRect box = boxIn(w, window);
        QRect seen = box;
        QRect shown = box;
        for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            shown &= boxIn(p, window);
            // What a scroll area scrolls sideways out of its view is not past the window.
            if (isViewport(p) &&
                scrollsAcross(static_cast<const QAbstractScrollArea *>(p->parentWidget()))) {
                const QRect view = boxIn(p, window);
                seen.setLeft(std::max(seen.left(), view.left()));
                seen.setRight(std::min(seen.right(), view.right()));
            }
        }
        shown &= windowBox;
        if (!shown.isEmpty()) {
            painted.append(w);
            for (const QString &fault : textCutFaults(w)) faults << fault;
        }
        const bool parentPast = past.contains(w->parentWidget());
        if (parentPast) past.insert(w);
        if (seen.isEmpty() || parentPast) continue;
        // Reaching past the window's sides.
        const int left = windowBox.left() - seen.left();
        const int right = seen.right() - windowBox.right();
        if (left > kSlack || right > kSlack) {
            past.insert(w);
            faults << QStringLiteral("%1: reaches past the window's %2 side by %3 px")
                          .arg(describe(w),
                               left > kSlack ? QStringLiteral("left") : QStringLiteral("right"))
                          .arg(std::max(left, right));
            continue;
        }
        // Texts whose room is too small, and what they draw cut by a box around them.
        const qsizetype before = faults.size();
        QRectF textBox;
        bool vertical = true;
        if (const auto *t = qobject_cast<const AppText *>(w); t && !t->text().isEmpty()) {
            textBox = appTextBox(t, faults);
            checkLineBreaks(t, faults);
        } else if (const auto *l = qobject_cast<const QLabel *>(w);
                   l && !l->text().isEmpty() && l->pixmap().isNull()) {
            textBox = labelBox(l, faults);
        } else if (const auto *b = qobject_cast<const QAbstractButton *>(w);
                   b && !qobject_cast<const AppTappable *>(w)) {
            textBox = standardButtonBox(b, faults);
        } else if (const auto *bar = qobject_cast<const QTabBar *>(w)) {
            checkTabs(bar, window, faults);
        } else {
            // Texts a widget paints itself: where the fitting put them, across.
            for (const FittedTextNote &n : fittedTextNotes(w))
                if (!n.shown.isEmpty())
                    textBox |= QRectF(n.room.left(), n.room.top(),
                                      std::min(n.room.width(), n.shownWidth), n.room.height());
            vertical = false;
        }
        if (faults.size() > before) {
            // Too small for its text: what it draws past its edge says the same again.
            past.insert(w);
            continue;
        }
        if (!textBox.isEmpty()) {
            const QString cut = cutBy(w, window, textBox.translated(box.topLeft()), vertical);
            if (!cut.isEmpty()) {
                past.insert(w);
                faults << QStringLiteral("%1: its text is %2").arg(describe(w), cut);
                continue;
            }
        }
        // Any other box cut across by the box around it: a card losing its side.
        const QString cut = cutBy(w, window, QRectF(box), false);
        if (!cut.isEmpty()) {
            past.insert(w);
            faults << QStringLiteral("%1: %2").arg(describe(w), cut);
        }
    }
    // Every text as it is drawn: past the edge of the widget that draws it, or cut by a box
    // around that widget.
    TextRecorder recorder(window);
    window->render(&recorder);
    QHash<const QLineEdit *, QString> placeholders; // as each empty field draws it
    for (const PaintedText &t : recorder.texts()) {
        const QWidget *w = t.widget;
        if (!w || past.contains(w) || !window->isAncestorOf(w)) continue;
        // A field scrolls its text within itself; an empty one draws its placeholder.
        if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            if (edit->text().isEmpty()) placeholders[edit] += t.text;
            continue;
        }
        if (qobject_cast<const QAbstractSpinBox *>(w)) continue;
        const QRectF own = QRectF(boxIn(w, window));
        QStringList sides;
        const auto side = [&](double by, const char *name) {
            if (by > kInkSlack)
                sides << QStringLiteral("%1 by %2 px").arg(QLatin1String(name)).arg(std::ceil(by));
        };
        side(own.left() - t.ink.left(), "on the left");
        side(t.ink.right() - own.right(), "on the right");
        side(own.top() - t.ink.top(), "at the top");
        side(t.ink.bottom() - own.bottom(), "at the bottom");
        QString cut;
        if (!sides.isEmpty())
            cut = QStringLiteral("cut by its own edge ") + sides.join(QStringLiteral(", "));
        else
            cut = cutBy(w, window, t.ink.adjusted(1, 1, -1, -1), true);
        if (cut.isEmpty()) continue;
        past.insert(w);
        faults << QStringLiteral("%1: draws \"%2\" %3").arg(describe(w), shortened(t.text), cut);
    }
    // A placeholder drawn otherwise than the kit fitted it was cut by Qt: no trace, no kit cut.
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it) {
        const QList<FittedTextNote> notes = fittedTextNotes(it.key());
        if (std::none_of(notes.cbegin(), notes.cend(), [&](const FittedTextNote &n) {
                return n.shown.trimmed() == it.value().trimmed();
            }))
            faults << QStringLiteral("%1: draws the placeholder \"%2\" that the kit did not fit")
                          .arg(describe(it.key()), it.value());
    }
    checkNotes(painted, faults);
    faults.removeDuplicates();
    return faults;
}

} // namespace tessaly::test
