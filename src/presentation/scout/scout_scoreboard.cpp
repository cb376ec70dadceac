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

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly::scout {

// ---- Crest

namespace {

AppTextStyle crestNameStyle(double size) { return kNarrow(size, 1.1, -0.01 * size); }

// The wide name's type: 30, or smaller until the whole name fits its two lines without a
// broken word, down to `least`.
double wideCrestNameSize(const QString &name, double room, double least) {
    for (double size = 30; size > least; size -= 1)
        if (wrappedLineCount(name, appFont(crestNameStyle(size)), room, true) <= 2) return size;
    return least;
}

} // namespace

Crest::Crest(bool ours, QWidget *parent) : QWidget(parent), m_ours(ours) {
    m_nameText = new AppText(QString(), crestNameStyle(14), AppColor::text, this);
    m_nameText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_nameText->setMaxLines(2);
    // Club names often share their start ("ASSOCIAÇÃO ATLÉTICA VILA NOVA A" and "… B"): a
    // name too long for two lines loses its middle and keeps the end that tells it apart.
    setTextFitMode(m_nameText, TextFitMode::middle);
    m_nameText->setObjectName(ours ? QStringLiteral("ourName") : QStringLiteral("opponentName"));
}

void Crest::setContent(const QString &name, const std::optional<QString> &logoPath, bool wide) {
    const double size = wide ? 126 : 52;
    if (logoPath != m_logoPath || size != m_size) {
        m_logoPath = logoPath;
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
    m_nameText->setNamedText(NamedText::ofName(m_name.toUpper()), 2);
    placeName();
    update();
}

void Crest::setNarrowNameRoom(double room) {
    if (room == m_narrowNameRoom) return;
    m_narrowNameRoom = room;
    placeName();
}

void Crest::placeName() {
    const int room = std::max(40, width());
    double size = 14;
    if (m_wide) {
        // Two lines of the narrow layout's room at 14 hold as much as two of this room at
        // `least`.
        const double least = m_narrowNameRoom > room ? 14.0 * room / m_narrowNameRoom : 14.0;
        size = wideCrestNameSize(m_nameText->text(), room, least);
    }
    if (m_nameText->textStyle() != crestNameStyle(size))
        m_nameText->setTextStyle(crestNameStyle(size));
    const int nameHeight = m_nameText->heightForWidth(room);
    m_nameText->setGeometry(0, int(m_size) + 9, width(), nameHeight);
    const int wanted = int(m_size) + 9 + nameHeight;
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
}

void Crest::resizeEvent(QResizeEvent *) { placeName(); }

QString Crest::monogram() const {
    return m_name.isEmpty() ? QStringLiteral("?") : m_name.left(1).toUpper();
}

void Crest::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = m_wide ? 30 : 16;
    const QRectF square((width() - m_size) / 2, 0, m_size, m_size);
    if (m_ours) paintBoxShadow(p, square, radius, BoxShadow{t.accentGlow, QPointF(0, 14), 34, 0});
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    if (!m_logo.isNull()) {
        p.save();
        p.setClipPath(clip);
        const QSizeF img = m_logo.size();
        const double scale = std::max(square.width() / img.width(), square.height() / img.height());
        const QSizeF drawn = img * scale;
        p.drawImage(QRectF(square.center().x() - drawn.width() / 2,
                           square.center().y() - drawn.height() / 2, drawn.width(), drawn.height()),
                    m_logo);
        p.restore();
        return;
    }
    if (m_ours) {
        fillRoundedRect(p, square, radius, accentGradient(square));
        p.save();
        p.setClipPath(clip);
        p.fillRect(QRectF(square.left(), square.top(), square.width(), 1.5),
                   QColor(255, 255, 255, 71));
        p.restore();
    } else {
        fillRoundedRect(p, square, radius, t.surfaceContainerLow);
        strokeRoundedRect(p, square, radius, t.border, 1.0);
    }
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
    setFixedSize(sizeHint());
    update();
}

QSize PeriodBox::sizeHint() const {
    const double size = m_wide ? 20 : 16;
    const QFontMetricsF fm(appFont(kNarrow(size)));
    const double numbers = std::max(fm.horizontalAdvance(QString::number(m_our)),
                                    fm.horizontalAdvance(QString::number(m_opp)));
    const int padH = m_wide ? 12 : 8;
    const int padV = m_wide ? 8 : 6;
    const int w = std::max(m_wide ? 62 : 44, int(std::ceil(numbers)) + 2 * padH);
    const int h = int(std::ceil(9 * 1.3 + 2 * size * 1.15)) + 2 * padV;
    return QSize(w, h);
}

QColor PeriodBox::ourColor() const {
    const AppTokens &t = AppTokensOf::tokens();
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
    setFixedSize(28, 28);
    setObjectName(QStringLiteral("clockButton"));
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
    setAccessibleName(label);
    setToolTip(label);
    update();
}

void ClockButton::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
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

// Moves its content one pixel down while pressed.
class StepButton final : public ClickArea {
public:
    StepButton(bool plus, QWidget *parent = nullptr) : ClickArea(parent), m_plus(plus) {
        setFixedSize(32, 26);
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
        QRectF box(rect());
        if (isPressed()) box.translate(0, 1);
        box.adjust(0.5, 0.5, -0.5, -0.5);
        fillRoundedRect(p, box, 9, m_plus ? t.accentSoft : t.subtleFill);
        strokeRoundedRect(p, box, 9, m_plus ? t.accent : t.border, 1.0);
        paintGlyph(p, box, m_plus ? glyph::add : glyph::minus, 17,
                   m_plus ? t.accentText : t.textMuted);
    }

private:
    bool m_plus;
};

} // namespace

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
    m_clockButton->onPrimary = [this] {
        if (onClockButton) onClockButton();
    };
    clockLine->addWidget(m_clockButton);
    m_clockText =
        new AppText(QStringLiteral("10:00"), kNarrow(22, std::nullopt, 0.44), AppColor::textMuted);
    m_clockText->setObjectName(QStringLiteral("clockText"));
    m_clockText->setWordWrap(false);
    clockLine->addWidget(m_clockText);
    clockLine->addStretch(1);
    centre->addLayout(clockLine);
    auto *scoreLine = new QHBoxLayout();
    scoreLine->setSpacing(0);
    scoreLine->addStretch(1);
    m_ourScore = new AppText(QStringLiteral("0"), kNarrow(54, 0.95, -1.08), AppColor::text);
    m_ourScore->setObjectName(QStringLiteral("ourScore"));
    m_ourScore->setWordWrap(false);
    m_times = new AppText(QStringLiteral("×"), kNarrow(26, 1.0, 0, 400), AppColor::textMuted);
    m_times->setWordWrap(false);
    m_theirScore = new AppText(QStringLiteral("0"), kNarrow(54, 0.95, -1.08), AppColor::text);
    m_theirScore->setObjectName(QStringLiteral("opponentScore"));
    m_theirScore->setWordWrap(false);
    scoreLine->addWidget(m_ourScore, 0, Qt::AlignVCenter);
    scoreLine->addSpacing(10);
    scoreLine->addWidget(m_times, 0, Qt::AlignVCenter);
    scoreLine->addSpacing(10);
    scoreLine->addWidget(m_theirScore, 0, Qt::AlignVCenter);
    m_stepper = new QWidget();
    m_stepper->setObjectName(QStringLiteral("opponentStepper"));
    auto *st = new QVBoxLayout(m_stepper);
    st->setContentsMargins(4, 0, 0, 0);
    st->setSpacing(4);
    auto *plus = new StepButton(true);
    plus->onPrimary = [this] {
        if (onStepperPlus) onStepperPlus();
    };
    auto *minus = new StepButton(false);
    minus->onPrimary = [this] {
        if (onStepperMinus) onStepperMinus();
    };
    st->addWidget(plus);
    st->addWidget(minus);
    scoreLine->addWidget(m_stepper, 0, Qt::AlignVCenter);
    scoreLine->addStretch(1);
    centre->addLayout(scoreLine);
    centre->addStretch(1);
    row->addWidget(m_ourCrest, 1);
    row->addWidget(m_centre, 0);
    row->addWidget(m_opponentCrest, 1);
    outer->addLayout(row);

    auto *scroll = new QScrollArea();
    m_stripScroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_strip = new QWidget();
    m_strip->setObjectName(QStringLiteral("periodStrip"));
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(6);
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
    const QString ours = QString::number(content.ourTotal);
    const QString theirs = QString::number(content.opponentTotal);
    if (m_ourScore->text() != ours) m_ourScore->setText(ours);
    if (m_theirScore->text() != theirs) m_theirScore->setText(theirs);
    const AppTextStyle scoreStyle =
        content.wide ? kNarrow(76, 0.95, -1.52) : kNarrow(54, 0.95, -1.08);
    if (m_ourScore->textStyle().size != scoreStyle.size) {
        m_ourScore->setTextStyle(scoreStyle);
        m_theirScore->setTextStyle(scoreStyle);
    }
    m_stepper->setVisible(content.showStepper);

    const qint64 count = std::clamp<qint64>(content.period, 1, kMaxPeriod);
    while (m_boxes.size() > count) delete m_boxes.takeLast();
    while (m_boxes.size() < count) {
        auto *box = new PeriodBox();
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
        m_boxes.at(p - 1)->setContent(p, our, opp, p == count, content.wide);
    }
    m_stripScroll->setFixedHeight(m_boxes.first()->sizeHint().height() + 2);
    applySizes();
}

void Scoreboard::setClock(qint64 seconds, ClockLook look) {
    const QString text = formatClock(seconds);
    if (m_clockText->text() != text) m_clockText->setText(text);
    if (look != m_look || m_clockButton->look() != look) {
        m_look = look;
        m_clockButton->setLook(look);
        m_clockText->setColorRole(look == ClockLook::running ? AppColor::text
                                                             : AppColor::textMuted);
    }
}

QString Scoreboard::clockText() const { return m_clockText->text(); }

QString Scoreboard::scoreText() const {
    return m_ourScore->text() + QStringLiteral(" × ") + m_theirScore->text();
}

void Scoreboard::applySizes() {
    const double available = width() - 28;
    const auto centreWidth = [available](bool wide) {
        const double crest = wide ? 126 : 52;
        const double want = wide ? 320 : 180;
        return std::max(120.0, std::min(want, available - 2 * crest - 20));
    };
    m_centre->setFixedWidth(int(centreWidth(m_content.wide)));
    const double narrowRoom = (available - centreWidth(false)) / 2;
    for (Crest *c : {m_ourCrest, m_opponentCrest}) c->setNarrowNameRoom(narrowRoom - 10);
}

void Scoreboard::resizeEvent(QResizeEvent *) { applySizes(); }

void Scoreboard::paintEvent(QPaintEvent *) {
    const AppTokens &t = AppTokensOf::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double radius = 1.5 * std::max(box.width(), box.height()) / 2;
    QRadialGradient g(QPointF(box.center().x(), box.top()), radius);
    g.setColorAt(0, t.accentSoft);
    QColor clear = t.accentSoft;
    clear.setAlpha(0);
    g.setColorAt(0.72, clear);
    p.fillRect(box, g);
}

} // namespace tessaly::scout
