/*
 * Draws the live scouting scoreboard: two crests with club names, a clock line, a score line that
 * shrinks to fit, and a scrolling strip of per-period boxes. Scoreboard::setContent pushes its
 * Content into both crests, the spare name pair, the score line and the period boxes, then
 * applySizes picks the centre column's width and whether names sit in the crests or under the row.
 * Each resize runs applySizes again. Crest decodes a logo only when its path or square changes and
 * otherwise paints a monogram. ScoreLine gives its texts and stepper one shared scale until they
 * fit, and the buttons forward presses to Scoreboard's optional callbacks.
 */
#include "presentation/scout/scout_scoreboard.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/image_decode_cache.h"
#include "presentation/kit/local_file_image_io.h"
#include "presentation/scout/logic/scout_rules.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessaly::scout {

// ---- Crest

namespace {

// The last argument grows with the size, so the proportion stays the same at every size: -0.3 at
// 30, -0.14 at 14.
AppTextStyle crestNameStyle(double size) { return kNarrow(size, 1.1, -0.01 * size); }

// The type of a club's name: the narrow layout's 14, which is also the least of a wide one.
constexpr double kLeastNameSize = 14;

// The wide name's type: 30, or smaller until the whole name fits its two lines without a
// broken word, down to the narrow layout's; a name that does not fit even then loses its
// middle between words.
double wideCrestNameSize(const QString &name, double room) {
    // Tries whole sizes from 30 down to 15; 14 itself is never measured here, because it is the
    // floor the middle-cut text fit falls back on.
    for (double size = 30; size > kLeastNameSize; size -= 1)
        if (wrappedLineCount(name, appFont(crestNameStyle(size)), room, true) <= 2) return size;
    return kLeastNameSize;
}

// A club's name on at most two lines.
AppText *clubNameText(const QString &objectName, QWidget *parent) {
    // Starts empty and at the least size; setClubName supplies the text, and placeName or
    // applySizes settles the style.
    auto *text = new AppText(QString(), crestNameStyle(kLeastNameSize), AppColor::text, parent);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setMaxLines(2);
    // Club names often share their start ("ASSOCIAÇÃO ATLÉTICA VILA NOVA A" and "… B"): a
    // name too long for two lines loses its middle and keeps the end that tells it apart.
    setTextFitMode(text, TextFitMode::middle);
    text->setObjectName(objectName);
    return text;
}

void setClubName(AppText *text, const QString &name) {
    // Trimmed and upper-cased, the same form applySizes measures, so its fit check and the shown
    // name agree.
    text->setNamedText(NamedText::ofName(name.trimmed().toUpper()), 2);
}

} // namespace

// The name is a child placed by hand in placeName, under the square, not by a layout.
Crest::Crest(bool ours, QWidget *parent) : QWidget(parent), m_ours(ours) {
    m_nameText =
        clubNameText(ours ? QStringLiteral("ourName") : QStringLiteral("opponentName"), this);
}

void Crest::setContent(const QString &name, const std::optional<QString> &logoPath, bool wide) {
    // The square is 126 logical pixels wide in the wide layout and 52 in the narrow one.
    const double size = wide ? 126 : 52;
    // A name change alone keeps the decoded logo; a new path or square size decodes again, since
    // the decode extent depends on the size.
    if (logoPath != m_logoPath || size != m_size) {
        m_logoPath = logoPath;
        // Cleared first, so a missing, empty or unreadable path leaves a null image and paintEvent
        // draws the monogram instead.
        m_logo = {};
        if (logoPath && !logoPath->isEmpty()) {
            if (auto provider = localFileImageProvider(*logoPath))
                m_logo =
                    decodeImageFile(provider->path(), imageCacheExtentForLogicalSize(this, size));
        }
    }
    m_name = name.trimmed();
    m_size = size;
    m_wide = wide;
    setClubName(m_nameText, m_name);
    // Called after m_size and m_wide are stored, because placeName reads both.
    placeName();
    update();
}

void Crest::setNameShown(bool shown) {
    // A repeated call returns early, so no relayout happens.
    if (shown == m_nameShown) return;
    m_nameShown = shown;
    m_nameText->setVisible(shown);
    placeName();
}

void Crest::placeName() {
    // With no name shown, the crest needs only its square's height.
    if (!m_nameShown) {
        if (minimumHeight() != int(m_size)) setMinimumHeight(int(m_size));
        return;
    }
    // At least 40 pixels are measured, so a crest that is still tiny or unsized does not wrap its
    // name against a zero width.
    const int room = std::max(40, width());
    // Only the wide layout varies the type size; the narrow one always uses 14.
    const double size = m_wide ? wideCrestNameSize(m_nameText->text(), room) : kLeastNameSize;
    // The style is set only on change, so a resize whose size stays the same does not restyle the
    // text.
    if (m_nameText->textStyle() != crestNameStyle(size))
        m_nameText->setTextStyle(crestNameStyle(size));
    const int nameHeight = m_nameText->heightForWidth(room);
    // The name starts 9 pixels under the square. Wide: top at 135, and with a 60-pixel name the
    // minimum height becomes 195.
    m_nameText->setGeometry(0, int(m_size) + 9, width(), nameHeight);
    const int wanted = int(m_size) + 9 + nameHeight;
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
}

void Crest::resizeEvent(QResizeEvent *) { placeName(); }

// Centred across the crest's width and flush with its top. A 200-wide crest with a 126 square
// starts at x = 37.
QRectF Crest::squareRect() const { return QRectF((width() - m_size) / 2, 0, m_size, m_size); }

double Crest::radius() const { return m_wide ? 30 : 16; }

QString Crest::monogram() const {
    // The first character of the trimmed name, or "?" when there is no name.
    return m_name.isEmpty() ? QStringLiteral("?") : m_name.left(1).toUpper();
}

void Crest::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = this->radius();
    const QRectF square = squareRect();
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    if (!m_logo.isNull()) {
        p.save();
        p.setClipPath(clip);
        const QSizeF img = m_logo.size();
        // Takes the larger ratio so the image covers the square, and the clip cuts the rest. A
        // 200×100 logo in a 126 square scales by 1.26 to 252×126, losing 63 pixels on each side.
        const double scale = std::max(square.width() / img.width(), square.height() / img.height());
        const QSizeF drawn = img * scale;
        p.drawImage(QRectF(square.center().x() - drawn.width() / 2,
                           square.center().y() - drawn.height() / 2, drawn.width(), drawn.height()),
                    m_logo);
        p.restore();
        // A logo replaces both the background and the monogram.
        return;
    }
    if (m_ours) {
        fillRoundedRect(p, square, radius, accentGradient(square));
        p.save();
        p.setClipPath(clip);
        // A 1.5-pixel white band at alpha 71 along the top, clipped so it follows the rounded
        // corners.
        p.fillRect(QRectF(square.left(), square.top(), square.width(), 1.5),
                   QColor(255, 255, 255, 71));
        p.restore();
    } else {
        fillRoundedRect(p, square, radius, t.surfaceContainerLow);
        strokeRoundedRect(p, square, radius, t.border, 1.0);
    }
    // Monogram type: 58 wide, 24 narrow.
    p.setFont(appFont(kNarrow(m_wide ? 58 : 24)));
    p.setPen(m_ours ? QColor(Qt::white) : t.textMuted);
    p.drawText(square, Qt::AlignCenter, monogram());
}

// ---- PeriodBox

PeriodBox::PeriodBox(QWidget *parent) : QWidget(parent) {}

void PeriodBox::setContent(qint64 period, qint64 our, qint64 opp, bool isCurrent, bool wide) {
    m_period = period;
    m_our = our;
    m_opp = opp;
    m_current = isCurrent;
    m_wide = wide;
    // The fixed size follows sizeHint, so a box grows with its numbers.
    setFixedSize(sizeHint());
    update();
}

QSize PeriodBox::sizeHint() const {
    const double size = m_wide ? 20 : 16;
    const QFontMetricsF fm(appFont(kNarrow(size)));
    // The width follows the wider of the two scores.
    const double numbers = std::max(fm.horizontalAdvance(QString::number(m_our)),
                                    fm.horizontalAdvance(QString::number(m_opp)));
    const int padH = m_wide ? 12 : 8;
    const int padV = m_wide ? 8 : 6;
    // Never under 62 (wide) or 44 (narrow). If the numbers measure 30 pixels, a narrow box is 30 +
    // 16 = 46 wide.
    const int w = std::max(m_wide ? 62 : 44, int(std::ceil(numbers)) + 2 * padH);
    // The code row is 9 × 1.3, plus two number rows at 1.15 of the size, plus padding. Narrow:
    // ceil(11.7 + 36.8) + 12 = 61. Wide: ceil(11.7 + 46) + 16 = 74. paintEvent steps through the
    // same rows.
    const int h = int(std::ceil(9 * 1.3 + 2 * size * 1.15)) + 2 * padV;
    return QSize(w, h);
}

QColor PeriodBox::ourColor() const {
    const AppTokens &t = AppTokensOf::tokens();
    // The leading side shows success, the trailing side danger, and a tie plain text; theirColor
    // mirrors this.
    return m_our > m_opp ? t.success : m_our < m_opp ? t.danger : t.text;
}

QColor PeriodBox::theirColor() const {
    const AppTokens &t = AppTokensOf::tokens();
    return m_opp > m_our ? t.success : m_opp < m_our ? t.danger : t.text;
}

void PeriodBox::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // Only the current period gets the accent fill and border.
    fillRoundedRect(p, box, 12, m_current ? t.accentSoft : t.subtleFill);
    strokeRoundedRect(p, box, 12, m_current ? t.accent : t.border, 1.0);
    const double size = m_wide ? 20 : 16;
    const int padV = m_wide ? 8 : 6;
    double y = padV;
    QFont code = appFont(blockLabel(9, 0.72));
    p.setFont(code);
    p.setPen(t.textMuted);
    p.drawText(QRectF(0, y, width(), 9 * 1.3), Qt::AlignCenter, periodShortCode(m_period));
    y += 9 * 1.3;
    p.setFont(appFont(kNarrow(size)));
    p.setPen(ourColor());
    p.drawText(QRectF(0, y, width(), size * 1.15), Qt::AlignCenter, QString::number(m_our));
    y += size * 1.15;
    p.setPen(theirColor());
    p.drawText(QRectF(0, y, width(), size * 1.15), Qt::AlignCenter, QString::number(m_opp));
}

// ---- ClockButton

ClockButton::ClockButton(QWidget *parent) : ClickArea(parent) {
    // A fixed 28-pixel square.
    setFixedSize(28, 28);
    setObjectName(QStringLiteral("clockButton"));
    // Setting the paused look here gives the button its label and tooltip from the start.
    setLook(ClockLook::paused);
}

void ClockButton::setLook(ClockLook look) {
    m_look = look;
    QString label;
    switch (look) {
    case ClockLook::finished:
        label = QStringLiteral("Cronômetro indisponível: jogo encerrado");
        break;
    case ClockLook::timeUp:
        label = QStringLiteral("Tempo esgotado: salvar quarto");
        break;
    case ClockLook::paused:
        label = QStringLiteral("Iniciar cronômetro");
        break;
    case ClockLook::running:
        label = QStringLiteral("Pausar cronômetro");
        break;
    }
    // One label serves both screen readers and the tooltip.
    setAccessibleName(label);
    setToolTip(label);
    update();
}

void ClockButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // The defaults are the paused look, so that case changes nothing.
    char32_t icon = glyph::play;
    QColor fill = t.subtleFill;
    QColor color = t.text;
    switch (m_look) {
    case ClockLook::finished:
        icon = glyph::lock;
        color = t.textMuted;
        break;
    case ClockLook::timeUp:
        icon = glyph::save;
        break;
    case ClockLook::paused:
        break;
    case ClockLook::running:
        icon = glyph::pause;
        fill = t.accent;
        color = Qt::white;
        break;
    }
    fillRoundedRect(p, box, 9, fill);
    paintGlyph(p, box, icon, 17, color);
}

// ---- Scoreboard

namespace {

// Moves its content one pixel down while pressed; drawn to its size, which the score line
// scales.
class StepButton final : public ClickArea {
public:
    StepButton(bool plus, QWidget *parent = nullptr) : ClickArea(parent), m_plus(plus) {
        // Both labels name the opponent's points: this stepper only adjusts the opponent's score.
        const QString label = plus ? QStringLiteral("Aumentar pontos do adversário")
                                   : QStringLiteral("Diminuir pontos do adversário");
        setAccessibleName(label);
        setToolTip(label);
        setObjectName(plus ? QStringLiteral("stepperPlus") : QStringLiteral("stepperMinus"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppTokens &t = AppTokensOf::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale comes from the height ScoreLine gave, against the natural 26. At height 13 the
        // scale is 0.5, the corner radius 4.5 and the glyph 8.5.
        const double scale = height() / kHeight;
        QRectF box(rect());
        if (isPressed()) box.translate(0, 1);
        // A half-pixel inset keeps the 1-pixel stroke inside the widget's bounds.
        box.adjust(0.5, 0.5, -0.5, -0.5);
        fillRoundedRect(p, box, 9 * scale, m_plus ? t.accentSoft : t.subtleFill);
        strokeRoundedRect(p, box, 9 * scale, m_plus ? t.accent : t.border, 1.0);
        paintGlyph(p, box, m_plus ? glyph::add : glyph::minus, 17 * scale,
                   m_plus ? t.accentText : t.textMuted);
    }

public:
    static constexpr double kWidth = 32;
    static constexpr double kHeight = 26;

private:
    bool m_plus;
};

AppTextStyle scoreStyle(bool wide, double scale) {
    // Score type at full scale is 76 wide or 54 narrow, with every size multiplied by the line's
    // scale.
    return wide ? kNarrow(76 * scale, 0.95, -1.52 * scale)
                : kNarrow(54 * scale, 0.95, -1.08 * scale);
}

AppTextStyle timesStyle(double scale) { return kNarrow(26 * scale, 1.0, 0, 400); }

} // namespace

// The score, "×" and, while the opponent's points are typed, the stepper beside them. In a
// room too narrow for the line, all of it scales down together: a score is never cut.
class ScoreLine final : public QWidget {
public:
    // Everything starts at scale 1; place later sets the styles for the real width.
    explicit ScoreLine(QWidget *parent = nullptr) : QWidget(parent) {
        m_ours = new AppText(QStringLiteral("0"), scoreStyle(false, 1), AppColor::text, this);
        m_ours->setObjectName(QStringLiteral("ourScore"));
        m_ours->setWordWrap(false);
        m_times = new AppText(QStringLiteral("×"), timesStyle(1), AppColor::textMuted, this);
        m_times->setWordWrap(false);
        m_theirs = new AppText(QStringLiteral("0"), scoreStyle(false, 1), AppColor::text, this);
        m_theirs->setObjectName(QStringLiteral("opponentScore"));
        m_theirs->setWordWrap(false);
        m_stepper = new QWidget(this);
        m_stepper->setObjectName(QStringLiteral("opponentStepper"));
        m_plus = new StepButton(true, m_stepper);
        m_minus = new StepButton(false, m_stepper);
        // Fixed height with height-for-width, so the layout gives the line the height of the scale
        // its width allows.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setContent(const QString &ours, const QString &theirs, bool wide, bool stepper) {
        m_ours->setText(ours);
        m_theirs->setText(theirs);
        m_wide = wide;
        m_withStepper = stepper;
        m_stepper->setVisible(stepper);
        place();
        updateGeometry();
    }

    AppText *ours() const { return m_ours; }
    AppText *theirs() const { return m_theirs; }
    QWidget *stepper() const { return m_stepper; }
    ClickArea *plusButton() const { return m_plus; }
    ClickArea *minusButton() const { return m_minus; }
    double scale() const { return m_scale; }

    QSize sizeHint() const override {
        // The hint's height is the one for an unbounded width, so scale 1.
        return QSize(int(std::ceil(naturalWidth())), heightForWidth(QWIDGETSIZE_MAX));
    }
    // A minimum width of 0: the line takes any width and scales down instead of being cut.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(0)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Height shrinks with the scale. Narrow, no stepper: 51.3 at full size, and at half the
        // natural width ceil(25.65) = 26.
        return int(std::ceil(lineHeight() * scaleFor(width)));
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    static constexpr double kGap = 10;
    static constexpr double kStepperGap = 4;

    // The line at full size.
    double naturalWidth() const {
        const auto advance = [](const QString &text, const AppTextStyle &style) {
            // One spare pixel per text on top of its advance.
            return QFontMetricsF(appFont(style)).horizontalAdvance(text) + 1;
        };
        double w = advance(m_ours->text(), scoreStyle(m_wide, 1)) + kGap +
                   advance(QStringLiteral("×"), timesStyle(1)) + kGap +
                   advance(m_theirs->text(), scoreStyle(m_wide, 1));
        if (m_withStepper) w += kStepperGap + StepButton::kWidth;
        return w;
    }
    double lineHeight() const {
        const double numbers = (m_wide ? 76 : 54) * 0.95;
        // With the stepper, the two 26-pixel buttons and their 4-pixel gap need 56, which is
        // taller than the narrow numbers (51.3) but not the wide ones (72.2).
        return m_withStepper ? std::max(numbers, 2 * StepButton::kHeight + kStepperGap) : numbers;
    }
    double scaleFor(double width) const {
        const double natural = naturalWidth();
        // For example, a natural 300 in 240 pixels gives 0.8; a negative width gives 0.
        return natural <= width ? 1.0 : std::max(0.0, width) / natural;
    }

    void place() {
        double scale = scaleFor(width());
        // Type comes in whole pixels: a size rounded up may still leave the line too wide.
        double used = 0;
        for (int attempt = 0; attempt < 8; ++attempt) {
            m_ours->setTextStyle(scoreStyle(m_wide, scale));
            m_theirs->setTextStyle(scoreStyle(m_wide, scale));
            m_times->setTextStyle(timesStyle(scale));
            // Measured from the texts' own size hints at the styles just set, not from the
            // estimate.
            used = m_ours->sizeHint().width() + m_times->sizeHint().width() +
                   m_theirs->sizeHint().width() + 2 * kGap * scale;
            if (m_withStepper) used += (kStepperGap + StepButton::kWidth) * scale;
            // Stops once the line fits, or once the scale has fallen under 0.05.
            if (used <= width() || scale < 0.05) break;
            // Each try shrinks by the overshoot and 3 % more. 250 used in 240 gives scale × 0.97 ×
            // 0.96, about 0.93 of before.
            scale *= 0.97 * width() / used;
        }
        m_scale = scale;
        const double h = height();
        // Centred; a line still too wide after eight tries starts at 0 and runs off the right.
        double x = std::max(0.0, (width() - used) / 2);
        // Centres each widget vertically and advances x by its width.
        const auto put = [&](QWidget *w, double wWidth, double wHeight) {
            w->setGeometry(int(std::round(x)), int(std::round((h - wHeight) / 2)),
                           int(std::ceil(wWidth)), int(std::ceil(wHeight)));
            x += wWidth;
        };
        put(m_ours, m_ours->sizeHint().width(), m_ours->sizeHint().height());
        x += kGap * scale;
        put(m_times, m_times->sizeHint().width(), m_times->sizeHint().height());
        x += kGap * scale;
        put(m_theirs, m_theirs->sizeHint().width(), m_theirs->sizeHint().height());
        if (m_withStepper) {
            x += kStepperGap * scale;
            const double bw = StepButton::kWidth * scale;
            const double bh = StepButton::kHeight * scale;
            // The gap is rounded to a whole pixel, so both buttons sit at whole-pixel positions
            // and the stepper's height is exactly two buttons plus the gap.
            const int gap = int(std::round(kStepperGap * scale));
            put(m_stepper, bw, 2 * bh + gap);
            // These positions are relative to the stepper widget, not the line.
            m_plus->setGeometry(0, 0, int(std::ceil(bw)), int(std::round(bh)));
            m_minus->setGeometry(0, int(std::round(bh)) + gap, int(std::ceil(bw)),
                                 int(std::round(bh)));
        }
    }

    AppText *m_ours;
    AppText *m_times;
    AppText *m_theirs;
    QWidget *m_stepper;
    ClickArea *m_plus;
    ClickArea *m_minus;
    bool m_wide = false;
    bool m_withStepper = false;
    double m_scale = 1;
};

// Both crests take stretch 1 and share what the centre column leaves; applySizes fixes that
// column's width.
Scoreboard::Scoreboard(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scoreboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 12);
    outer->setSpacing(12);
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    m_ourCrest = new Crest(true);
    m_opponentCrest = new Crest(false);
    m_centre = new QWidget();
    auto *centre = new QVBoxLayout(m_centre);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(2);
    auto *clockLine = new QHBoxLayout();
    clockLine->setSpacing(8);
    clockLine->addStretch(1);
    m_clockButton = new ClockButton();
    // The callbacks are checked on each press, so they may be assigned or cleared after
    // construction.
    m_clockButton->onPrimary = [this] {
        if (onClockButton) onClockButton();
    };
    clockLine->addWidget(m_clockButton);
    // Shows "10:00" until the first setClock.
    m_clockText =
        new AppText(QStringLiteral("10:00"), kNarrow(22, std::nullopt, 0.44), AppColor::textMuted);
    m_clockText->setObjectName(QStringLiteral("clockText"));
    m_clockText->setWordWrap(false);
    clockLine->addWidget(m_clockText);
    clockLine->addStretch(1);
    centre->addLayout(clockLine);
    m_scoreLine = new ScoreLine();
    m_scoreLine->plusButton()->onPrimary = [this] {
        if (onStepperPlus) onStepperPlus();
    };
    m_scoreLine->minusButton()->onPrimary = [this] {
        if (onStepperMinus) onStepperMinus();
    };
    centre->addWidget(m_scoreLine);
    centre->addStretch(1);
    row->addWidget(m_ourCrest, 1);
    row->addWidget(m_centre, 0);
    row->addWidget(m_opponentCrest, 1);
    outer->addLayout(row);

    // In a window too narrow for a name beside the score, the names stand under the row,
    // each taking half of it, at the side of its crest.
    m_names = new QWidget();
    m_names->setObjectName(QStringLiteral("crestNames"));
    auto *names = new QHBoxLayout(m_names);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(10);
    // A second pair of name texts, separate from the crests' own. applySizes shows either this
    // pair or the crests' names, never both.
    m_ourName = clubNameText(QStringLiteral("ourName"), nullptr);
    m_ourName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_theirName = clubNameText(QStringLiteral("opponentName"), nullptr);
    m_theirName->setAlignment(Qt::AlignRight | Qt::AlignTop);
    names->addWidget(m_ourName, 1, Qt::AlignTop);
    names->addWidget(m_theirName, 1, Qt::AlignTop);
    // Hidden until applySizes decides the names go under the row.
    m_names->hide();
    outer->addWidget(m_names);

    auto *scroll = new QScrollArea();
    m_stripScroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scrolls only sideways, when the boxes overflow the board's width.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // Transparent, so the board's gradient shows behind the strip.
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_strip = new QWidget();
    m_strip->setObjectName(QStringLiteral("periodStrip"));
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(6);
    // The boxes are inserted between these two stretches, which centres the strip. Inserting at 1
    // + index keeps them in period order before the second stretch.
    m_stripLayout->addStretch(1);
    m_stripLayout->addStretch(1);
    scroll->setWidget(m_strip);
    outer->addWidget(scroll);
    setMaximumWidth(780);
}

void Scoreboard::setContent(const Content &content) {
    if (content == m_content && !m_boxes.isEmpty()) return;
    m_content = content;
    m_ourCrest->setContent(content.ourName, content.ourLogo, content.wide);
    m_opponentCrest->setContent(content.opponentName, content.opponentLogo, content.wide);
    setClubName(m_ourName, content.ourName);
    setClubName(m_theirName, content.opponentName);
    m_scoreLine->setContent(QString::number(content.ourTotal),
                            QString::number(content.opponentTotal), content.wide,
                            content.showStepper);

    // At least one box, even for a period of 0 or less, and never more than kMaxPeriod.
    const qint64 count = std::clamp<qint64>(content.period, 1, kMaxPeriod);
    while (m_boxes.size() > count) delete m_boxes.takeLast();
    while (m_boxes.size() < count) {
        auto *box = new PeriodBox();
        // Object names are 1-based: periodBox1, periodBox2 and so on.
        box->setObjectName(QStringLiteral("periodBox%1").arg(m_boxes.size() + 1));
        m_stripLayout->insertWidget(1 + int(m_boxes.size()), box);
        m_boxes.append(box);
    }
    for (qint64 p = 1; p <= count; ++p) {
        const qint64 our =
            p <= content.ourPointsByPeriod.size() ? content.ourPointsByPeriod.at(p - 1) : 0;
        const qint64 opp = p <= content.opponentPointsByPeriod.size()
                               ? content.opponentPointsByPeriod.at(p - 1)
                               : 0;
        // Only the last box, the current period, is highlighted.
        m_boxes.at(p - 1)->setContent(p, our, opp, p == count, content.wide);
    }
    // Every box's height depends only on the wide flag, so the first one sets the strip's height;
    // the 2 extra pixels are added on top.
    m_stripScroll->setFixedHeight(m_boxes.first()->sizeHint().height() + 2);
    applySizes();
}

void Scoreboard::setClock(qint64 seconds, ClockLook look) {
    const QString text = formatClock(seconds);
    // The text is replaced only when it changes.
    if (m_clockText->text() != text) m_clockText->setText(text);
    // The look is also reapplied when the button's own look differs from the stored one.
    if (look != m_look || m_clockButton->look() != look) {
        m_look = look;
        m_clockButton->setLook(look);
        // The clock text is full strength only while running, and muted otherwise.
        m_clockText->setColorRole(look == ClockLook::running ? AppColor::text
                                                             : AppColor::textMuted);
    }
}

QString Scoreboard::clockText() const { return m_clockText->text(); }

QString Scoreboard::scoreText() const {
    return m_scoreLine->ours()->text() + QStringLiteral(" × ") + m_scoreLine->theirs()->text();
}

QWidget *Scoreboard::stepper() const { return m_scoreLine->stepper(); }
AppText *Scoreboard::ourScore() const { return m_scoreLine->ours(); }
AppText *Scoreboard::opponentScore() const { return m_scoreLine->theirs(); }
double Scoreboard::scoreScale() const { return m_scoreLine->scale(); }

AppText *Scoreboard::nameText(bool ours) const {
    // isVisibleTo reads the choice applySizes made, even while the board itself is hidden.
    if (m_names->isVisibleTo(this)) return ours ? m_ourName : m_theirName;
    return (ours ? m_ourCrest : m_opponentCrest)->nameText();
}

void Scoreboard::applySizes() {
    // A column narrower than this holds little more than one word of a club per line.
    constexpr double kLeastNameColumn = 120;
    // The 28 pixels are the outer layout's 14-pixel side margins.
    const double available = width() - 28;
    const double crest = m_content.wide ? 126 : 52;
    const double want = m_content.wide ? 320 : 180;
    // The wanted width, capped by what is left after two crests and the row's two 10-pixel
    // spacings, never under 120. Narrow in 400 pixels: available 372, so min(180, 248) = 180.
    const double centre = std::max(120.0, std::min(want, available - 2 * crest - 20));
    m_centre->setFixedWidth(int(centre));
    // Each crest column gets half the rest. In that 400-pixel example, (372 − 180 − 20) / 2 = 86,
    // which is under 120, so the names go under the row.
    const double column = (available - centre - 20) / 2;
    bool namesUnder = column < kLeastNameColumn;
    // The wide layout sends names under only when a column is under 120.
    if (!namesUnder && !m_content.wide) {
        // Under the row each name has half of it: a name that is whole there on its two
        // lines and not in its crest's column goes under, or a wider window would show less.
        const QFont font = appFont(crestNameStyle(kLeastNameSize));
        const auto whole = [&](double room) {
            for (const QString &name : {m_content.ourName, m_content.opponentName})
                if (wrappedLineCount(name.trimmed().toUpper(), font, room, true) > 2) return false;
            return true;
        };
        // Narrow in 600 pixels: the column is 186 and the half-row is (572 − 10) / 2 = 281. The
        // names go under only when one of them needs more than two lines at 186 and both fit at
        // 281.
        namesUnder = !whole(column) && whole((available - 10) / 2);
    }
    m_ourCrest->setNameShown(!namesUnder);
    m_opponentCrest->setNameShown(!namesUnder);
    m_names->setVisible(namesUnder);
    // The crests move with the board's width, their glow with them.
    update();
}

void Scoreboard::resizeEvent(QResizeEvent *) { applySizes(); }

void Scoreboard::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // The glow is centred at the top middle, with a radius of 1.5 times half the longer side,
    // fading to clear at 72 %.
    const double radius = 1.5 * std::max(box.width(), box.height()) / 2;
    QRadialGradient g(QPointF(box.center().x(), box.top()), radius);
    g.setColorAt(0, t.accentSoft);
    QColor clear = t.accentSoft;
    clear.setAlpha(0);
    g.setColorAt(0.72, clear);
    p.fillRect(box, g);
    // Our crest's glow is the board's to paint: the crest's own column, as narrow as the
    // square in a small window, would cut it off at its sides.
    const QRectF square =
        m_ourCrest->squareRect().translated(QPointF(m_ourCrest->mapTo(this, QPoint())));
    paintBoxShadow(p, square, m_ourCrest->radius(), BoxShadow{t.accentGlow, QPointF(0, 14), 34, 0});
}

} // namespace tessaly::scout
