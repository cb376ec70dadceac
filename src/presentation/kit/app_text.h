#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "presentation/kit/logic/named_text.h"
#include "presentation/kit/logic/text_fit.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QTextLayout;

namespace tessaly {

// One run of an AppText with its own weight or colour ("Sua versão é a " + bold version).
struct AppTextSpan {
    QString text;
    std::optional<int> weight;
    std::optional<AppColor> color;
};

// Text as the kit shows it: always plain text (never HTML), in a text-theme style, with a
// token colour resolved at paint time, Flutter-like line heights, wrapping and eliding.
class AppText : public QWidget {
    Q_OBJECT
public:
    AppText(const QString &text, const AppTextStyle &style, AppColor color = AppColor::text,
            QWidget *parent = nullptr);
    AppText(const QString &text, AppTextRole role, AppColor color = AppColor::text,
            QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setSpans(const QList<AppTextSpan> &spans);
    // A text with names in it: the names lose their middle (see fitNamedText), between
    // whole words where they can, so that the text takes at most `lines` lines or, when
    // more, at most `linesForNames` lines more than it takes with its names reduced to "…".
    // A short last word never stands alone on the last line; the whole text is the
    // accessible name and, when a name is cut, the tooltip. A text without names is set as it is.
    void setNamedText(const NamedText &text, int lines, int linesForNames = 0);

    const AppTextStyle &textStyle() const { return m_style; }
    void setTextStyle(const AppTextStyle &style);
    void setColorRole(AppColor color);
    // A colour that does not follow the theme (white on a toast, kind colours).
    void setFixedColor(const QColor &color);
    QColor resolvedColor() const;

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    // Wrapping is on by default; without it the text stays on one line and is elided.
    void setWordWrap(bool wrap);
    // Lines beyond the limit are cut and the last one ends with an ellipsis (0: no limit).
    void setMaxLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;
    // The lines the text shows in `width`, as they are painted.
    QStringList shownLines(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laid {
        double height = 0;
        double naturalWidth = 0;
        double inkAbove = 0; // room above the first line's box for glyphs that rise past it
        QList<WordCut> cuts; // the words cut because no line holds them
        QString shown;       // the wrapped text as a reader takes it
    };
    Laid layoutFor(double width, QTextLayout &layout, QString *elidedOut) const;
    QString namedTextFor(double width) const;
    double lineBox(const QFontMetricsF &fm) const;
    void textChanged();

    QList<AppTextSpan> m_spans;
    QString m_text;
    AppTextStyle m_style;
    AppColor m_color = AppColor::text;
    std::optional<QColor> m_fixedColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_wrap = true;
    int m_maxLines = 0;
    NamedText m_named;
    int m_namedLines = 0;
    int m_linesForNames = 0;
    // The last few widths' fitted names and heights: a layout asks a text at two or three
    // widths over and over, and fitting names is dear.
    mutable QList<std::pair<double, QString>> m_namedFits;
    mutable QList<std::pair<int, int>> m_heights;
    void forgetLaidOut();
};

// A glyph of the rounded symbol font in a square box of its size.
class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(char32_t codePoint, double size, AppColor color = AppColor::text,
            QWidget *parent = nullptr);
    void setGlyph(char32_t codePoint);
    void setColorRole(AppColor color);
    void setFixedColor(const QColor &color);
    char32_t glyph() const { return m_glyph; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_glyph;
    double m_size;
    AppColor m_color;
    std::optional<QColor> m_fixedColor;
};

// `text` in capitals, small and spaced, muted, with 7 of space below: the caption over a
// field of a dialog.
class AppFieldLabel final : public AppText {
    Q_OBJECT
public:
    explicit AppFieldLabel(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
};

} // namespace tessaly
