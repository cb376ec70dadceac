#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"

#include "domain/text.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tessaly {

AppText::AppText(const QString &text, const AppTextStyle &style, AppColor color, QWidget *parent)
    : QWidget(parent), m_style(style), m_color(color) {
    m_spans = {AppTextSpan{text, std::nullopt, std::nullopt}};
    m_text = text;
    setFont(appFont(m_style));
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

AppText::AppText(const QString &text, AppTextRole role, AppColor color, QWidget *parent)
    : AppText(text, currentAppTheme().text(role), color, parent) {}

QString AppText::text() const { return m_text; }

void AppText::setText(const QString &text) {
    setSpans({AppTextSpan{text, std::nullopt, std::nullopt}});
}

void AppText::setSpans(const QList<AppTextSpan> &spans) {
    QString joined;
    for (const AppTextSpan &s : spans) joined += s.text;
    const bool wasNamed = !m_named.runs().isEmpty();
    m_named = NamedText();
    if (!wasNamed && joined == m_text && spans.size() == m_spans.size()) {
        bool same = true;
        for (qsizetype i = 0; i < spans.size() && same; ++i)
            same = spans[i].weight == m_spans[i].weight && spans[i].color == m_spans[i].color;
        if (same) return;
    }
    m_spans = spans;
    m_text = joined;
    setAccessibleName(joined);
    if (PersonNameList *list = personNameListOf(this)) list->setName(this, joined);
    textChanged();
}

void AppText::setNamedText(const NamedText &text, int lines, int linesForNames) {
    if (!text.hasNames()) {
        setText(text.whole());
        return;
    }
    const QString whole = text.whole();
    if (text == m_named && whole == m_text && lines == m_namedLines &&
        linesForNames == m_linesForNames)
        return;
    m_named = text;
    m_namedLines = std::max(0, lines);
    m_linesForNames = std::max(0, linesForNames);
    m_spans = {AppTextSpan{whole, std::nullopt, std::nullopt}};
    m_text = whole;
    setAccessibleName(whole);
    textChanged();
}

namespace {

constexpr qsizetype kRememberedWidths = 4;

// The value remembered for `key`, moved to the front; none when it is not there.
template <typename Key, typename Value>
const Value *remembered(QList<std::pair<Key, Value>> &list, Key key) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].first != key) continue;
        if (i > 0) list.move(i, 0);
        return &list.first().second;
    }
    return nullptr;
}

template <typename Key, typename Value>
const Value &remember(QList<std::pair<Key, Value>> &list, Key key, Value value) {
    list.prepend({key, std::move(value)});
    if (list.size() > kRememberedWidths) list.removeLast();
    return list.first().second;
}

} // namespace

void AppText::forgetLaidOut() {
    m_namedFits.clear();
    m_heights.clear();
}

QString AppText::namedTextFor(double width) const {
    if (const QString *known = remembered(m_namedFits, width)) return *known;
    const QFont f = font();
    int lines = m_namedLines;
    if (m_linesForNames > 0)
        lines = std::max(lines, namelessLineCount(m_named, f, width) + m_linesForNames);
    // Whole words read better than a word cut short ("ASSOCIAÇÃ…ATLÉTICA").
    return remember(m_namedFits, width, fitNamedText(m_named, f, width, lines, true).laid);
}

void AppText::setTextStyle(const AppTextStyle &style) {
    if (style == m_style) return;
    m_style = style;
    setFont(appFont(m_style));
    textChanged();
}

void AppText::setColorRole(AppColor color) {
    m_color = color;
    m_fixedColor.reset();
    update();
}

void AppText::setFixedColor(const QColor &color) {
    m_fixedColor = color;
    update();
}

QColor AppText::resolvedColor() const {
    return m_fixedColor ? *m_fixedColor : AppTokensOf::tokens().color(m_color);
}

void AppText::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void AppText::setWordWrap(bool wrap) {
    if (wrap == m_wrap) return;
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    textChanged();
}

void AppText::setMaxLines(int lines) {
    m_maxLines = std::max(0, lines);
    textChanged();
}

void AppText::textChanged() {
    forgetLaidOut();
    updateGeometry();
    update();
}

double AppText::lineBox(const QFontMetricsF &fm) const {
    if (m_style.lineHeight) return m_style.size * *m_style.lineHeight;
    return fm.ascent() + fm.descent();
}

AppText::Laid AppText::layoutFor(double width, QTextLayout &layout, QString *elidedOut) const {
    const QFont f = font();
    const QFontMetricsF fm(f);
    const double box = lineBox(fm);
    // Leading is shared between above and below in proportion to ascent and descent.
    const double baseline = fm.ascent() * box / (fm.ascent() + fm.descent());
    // A negative width asks for the natural extent of the text on one line.
    const bool singleLine = !m_wrap || width < 0;
    const bool named = m_named.hasNames() && !singleLine;
    QString text = named ? namedTextFor(width) : m_text;
    const QString unseparated = text;
    // QTextLayout breaks lines only at the Unicode line separator; a typed '\n' would
    // otherwise vanish and join the words around it. Same length, so span ranges hold.
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    if (!m_wrap && width > 0 && m_spans.size() <= 1) {
        // Only a paint fits with the list: a size asked for another width must not move the
        // names of the list's other members.
        PersonNameList *list = elidedOut ? personNameListOf(this) : nullptr;
        if (list) {
            text = list->shownFor(this, m_text, f, width);
        } else {
            text = fitLaidText(m_text, f, width, textFitModeOf(this)).shown;
        }
    }
    QList<QTextLayout::FormatRange> formats;
    if (m_spans.size() > 1) {
        int at = 0;
        for (const AppTextSpan &s : m_spans) {
            if (s.weight) {
                QTextLayout::FormatRange range;
                range.start = at;
                range.length = static_cast<int>(s.text.size());
                range.format.setFontWeight(*s.weight);
                formats.append(range);
            }
            at += static_cast<int>(s.text.size());
        }
    }
    Laid laid;
    // A word that no line holds shows "…" rather than lose its last letters to the next line.
    if (!singleLine && width > 0) {
        laid.cuts = wordsCutToLines(text, f, width, textFitModeOf(this), formats);
        text = withWordCuts(text, laid.cuts);
        laid.shown = readableText(withWordCuts(unseparated, laid.cuts));
        for (QTextLayout::FormatRange &range : formats) {
            const qsizetype end = positionAfterCuts(range.start + range.length, laid.cuts);
            range.start = int(positionAfterCuts(range.start, laid.cuts));
            range.length = int(end - range.start);
        }
    }
    layout.setText(text);
    layout.setFont(f);
    QTextOption option;
    option.setWrapMode(singleLine ? QTextOption::NoWrap : QTextOption::WordWrap);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setFormats(formats);
    bool elided = false;
    // Lays the lines out, the line `narrowAt` (if any) in `narrowWidth`.
    const auto layLines = [&](int narrowAt, double narrowWidth) {
        laid.naturalWidth = 0;
        elided = false;
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(singleLine          ? 1e7
                              : lines == narrowAt ? narrowWidth
                                                  : std::max(1.0, width));
            const double y = lines * box;
            line.setPosition(QPointF(0, y + baseline - line.ascent()));
            laid.naturalWidth = std::max(laid.naturalWidth, line.naturalTextWidth());
            ++lines;
            if (width >= 0 && m_maxLines > 0 && lines >= m_maxLines &&
                line.textStart() + line.textLength() < text.size()) {
                elided = true;
                if (elidedOut) {
                    // The last allowed line carries the rest of the text, elided.
                    *elidedOut =
                        fitText(text.mid(line.textStart()), f, width, textFitModeOf(this)).shown;
                }
                break;
            }
        }
        layout.endLayout();
        return lines;
    };
    int lines = layLines(-1, 0);
    if (named && lines >= 2 && !elided) {
        // "…VILA NOVA" over a lone "B": the letter that tells two clubs apart takes the word
        // before it along.
        const QTextLine last = layout.lineAt(lines - 1);
        const QTextLine before = layout.lineAt(lines - 2);
        const QString lastWord = text.mid(last.textStart(), last.textLength()).trimmed();
        const QString head = text.mid(before.textStart(), before.textLength()).trimmed();
        const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
        if (!lastWord.isEmpty() && lastWord.size() <= 3 && !lastWord.contains(QLatin1Char(' ')) &&
            space > 0) {
            // A hair over the words kept: the line measures a glyph's overhang too.
            const double narrow = before.cursorToX(before.textStart() + int(space)) + 2;
            if (layLines(lines - 2, narrow) != lines) lines = layLines(-1, 0);
        }
    }
    laid.height = std::max(1, lines) * box;
    if (lines > 0 && box < fm.ascent() + fm.descent()) {
        // A line box tighter than the font: capitals with accents ("LEÕES") can rise above
        // the first line's box and a descender sink below the last. The text takes the room
        // its glyphs take, so that no glyph is cut by the widget's edge.
        const QTextLine first = layout.lineAt(0);
        const QRectF top = fm.tightBoundingRect(text.mid(first.textStart(), first.textLength()));
        laid.inkAbove = std::max(0.0, -(baseline + top.top()));
        const QTextLine last = layout.lineAt(lines - 1);
        const QString lastText = elidedOut && !elidedOut->isEmpty()
                                     ? *elidedOut
                                     : text.mid(last.textStart(), last.textLength());
        const double sinks = baseline + fm.tightBoundingRect(lastText).bottom() - box;
        laid.height += laid.inkAbove + std::max(0.0, sinks);
    }
    return laid;
}

int AppText::heightForWidth(int width) const {
    // A layout may offer more than the text can take: it is laid out no wider than its cap.
    width = std::min(width, maximumWidth());
    if (const int *known = remembered(m_heights, width)) return *known;
    QTextLayout layout;
    const Laid laid = layoutFor(width, layout, nullptr);
    return remember(m_heights, width, static_cast<int>(std::ceil(laid.height)));
}

QStringList AppText::shownLines(int width) const {
    QTextLayout layout;
    QString elided;
    layoutFor(std::min(width, maximumWidth()), layout, &elided);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.append(
            readableText(layout.text().mid(line.textStart(), line.textLength())).trimmed());
    }
    if (!elided.isEmpty() && !lines.isEmpty()) lines.last() = readableText(elided);
    return lines;
}

QSize AppText::sizeHint() const {
    // The natural one-line extent; layouts that wrap ask heightForWidth.
    QTextLayout layout;
    const Laid natural = layoutFor(-1, layout, nullptr);
    return QSize(static_cast<int>(std::ceil(natural.naturalWidth)) + 1,
                 static_cast<int>(std::ceil(natural.height)));
}

QSize AppText::minimumSizeHint() const {
    const QFontMetricsF fm(font());
    const int oneLine = static_cast<int>(std::ceil(lineBox(fm)));
    if (!m_wrap)
        return QSize(static_cast<int>(fm.horizontalAdvance(QStringLiteral("…"))) + 2, oneLine);
    // As narrow as the longest word, up to four ems: a longer word (a club's, a file's path)
    // is cut where it must, and a layout asks for the lines' height at the width the text
    // really gets, not at the width of that word. As short as one line, since layouts that
    // wrap text ask heightForWidth for the real height (a tall minimum would stretch scroll
    // areas).
    double longest = 0;
    for (const QString &word : wordsOf(m_text))
        longest = std::max(longest, fm.horizontalAdvance(word));
    longest = std::min(longest, 4 * fm.horizontalAdvance(QLatin1Char('M')));
    return QSize(std::min(static_cast<int>(std::ceil(longest)) + 1, sizeHint().width()), oneLine);
}

namespace {

// Notes what a one-run text shows (see app_text_fit.h): the fitted line, the lines with
// the cut last one, or the whole text when wrapping kept every word.
void noteShown(AppText *self, const QString &whole, bool wrap, const QTextLayout &layout,
               const QString &elided, const QString &laidShown, double laidHeight) {
    const QFontMetricsF fm(self->font());
    QStringList lines;
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool cutLine = !elided.isEmpty() && i == layout.lineCount() - 1;
        lines.append(
            readableText(cutLine ? elided : layout.text().mid(line.textStart(), line.textLength()))
                .trimmed());
        widest = std::max(widest, cutLine ? fm.horizontalAdvance(elided) : line.naturalTextWidth());
    }
    QString shown = layout.text();
    if (wrap) shown = elided.isEmpty() ? laidShown : lines.join(QLatin1Char(' '));
    noteFittedText(self, whole, shown,
                   QRectF(0, 0, self->width(), std::max<double>(self->height(), laidHeight)),
                   widest);
}

} // namespace

void AppText::paintEvent(QPaintEvent *) {
    if (m_text.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QTextLayout layout;
    QString elided;
    const Laid laid = layoutFor(width(), layout, &elided);
    double yOffset = 0;
    if (m_alignment & Qt::AlignVCenter)
        yOffset = (height() - laid.height) / 2;
    else if (m_alignment & Qt::AlignBottom)
        yOffset = height() - laid.height;
    yOffset += laid.inkAbove;
    p.setPen(resolvedColor());

    const QFontMetricsF fm(font());
    const double box = lineBox(fm);
    const double baseline = fm.ascent() * box / (fm.ascent() + fm.descent());
    if (m_spans.size() <= 1 || m_wrap)
        noteShown(this, m_text, m_wrap, layout, elided, laid.shown, laid.height);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const bool last = i == layout.lineCount() - 1;
        double x = 0;
        const double lineWidth =
            (!elided.isEmpty() && last) ? fm.horizontalAdvance(elided) : line.naturalTextWidth();
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - lineWidth) / 2;
        else if (m_alignment & Qt::AlignRight)
            x = width() - lineWidth;
        if (!elided.isEmpty() && last) {
            p.setFont(font());
            p.drawText(QPointF(x, yOffset + i * box + baseline), elided);
            continue;
        }
        if (m_spans.size() > 1) {
            // Coloured runs: draw each run's slice of the line with its own pen.
            qsizetype at = 0;
            for (const AppTextSpan &s : m_spans) {
                const int start = int(positionAfterCuts(at, laid.cuts));
                at += s.text.size();
                const int end = int(positionAfterCuts(at, laid.cuts));
                const int ls = line.textStart();
                const int le = ls + line.textLength();
                if (end <= ls || start >= le) continue;
                QTextLayout::FormatRange range;
                range.start = std::max(start, ls);
                range.length = std::min(end, le) - range.start;
                p.save();
                const double cx1 = line.cursorToX(range.start);
                const double cx2 = line.cursorToX(range.start + range.length);
                p.setClipRect(QRectF(x + std::min(cx1, cx2) - 0.5, yOffset + i * box - 2,
                                     std::abs(cx2 - cx1) + 1, box + 4));
                p.setPen(s.color ? AppTokensOf::tokens().color(*s.color) : resolvedColor());
                line.draw(&p, QPointF(x - line.x(), yOffset));
                p.restore();
            }
        } else {
            line.draw(&p, QPointF(x - line.x(), yOffset));
        }
    }
}

void AppText::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        forgetLaidOut();
    }
    QWidget::changeEvent(event);
}

AppIcon::AppIcon(char32_t codePoint, double size, AppColor color, QWidget *parent)
    : QWidget(parent), m_glyph(codePoint), m_size(size), m_color(color) {
    const int s = static_cast<int>(std::ceil(size));
    setFixedSize(s, s);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppIcon::setGlyph(char32_t codePoint) {
    m_glyph = codePoint;
    update();
}

void AppIcon::setColorRole(AppColor color) {
    m_color = color;
    m_fixedColor.reset();
    update();
}

void AppIcon::setFixedColor(const QColor &color) {
    m_fixedColor = color;
    update();
}

QSize AppIcon::sizeHint() const {
    const int s = static_cast<int>(std::ceil(m_size));
    return QSize(s, s);
}

void AppIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintGlyph(p, QRectF(rect()), m_glyph, m_size,
               m_fixedColor ? *m_fixedColor : AppTokensOf::tokens().color(m_color));
}

namespace {
constexpr int kFieldLabelGap = 7;
}

AppFieldLabel::AppFieldLabel(const QString &text, QWidget *parent)
    : AppText(text.toUpper(),
              currentAppTheme()
                  .text(AppTextRole::bodySmall)
                  .withSize(12)
                  .withWeight(700)
                  .withLetterSpacing(0.72),
              AppColor::textMuted, parent) {}

QSize AppFieldLabel::sizeHint() const { return AppText::sizeHint() + QSize(0, kFieldLabelGap); }

QSize AppFieldLabel::minimumSizeHint() const {
    return AppText::minimumSizeHint() + QSize(0, kFieldLabelGap);
}

int AppFieldLabel::heightForWidth(int width) const {
    return AppText::heightForWidth(width) + kFieldLabelGap;
}

} // namespace tessaly
