/*
 * Builds the kit's text inputs. Bare line edits draw no box of their own. AuthField wraps one in
 * an inner Box that paints the fill and outline around an optional glyph, the edit and an optional
 * password eye. AuthField keeps the edit's palette in step with theme changes and relays Enter and
 * eye taps as signals, leaving echo mode to the owner through setObscured. Two event-filter
 * helpers are parented to a line edit: one refits its placeholder before each paint from the whole
 * text the owner last set, the other recentres a leading icon on each resize.
 */
#include "presentation/kit/text_field.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_theme_change.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessaly {

// Frame, focus ring and any style-sheet box are removed, padding and margin zeroed, so only the
// field painted around the edit shows.
void makeBareLineEdit(QLineEdit *edit) {
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                       "padding: 0px; margin: 0px; }"));
}

// Colours are copied from the current tokens and stay fixed until this runs again, which
// AuthField::event does on each theme change.
void applyLineEditPalette(QLineEdit *edit) {
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, AppTokensOf::tokens().text);
    pal.setColor(QPalette::PlaceholderText, AppTokensOf::tokens().textMuted);
    pal.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(pal);
}

AuthFieldLabel::AuthFieldLabel(const QString &text, double fontSize, int fontWeight,
                               double letterSpacing, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppTextStyle style;
    style.size = fontSize;
    style.weight = fontWeight;
    style.letterSpacing = letterSpacing;
    auto *label = new AppText(text.toUpper(), style, AppColor::textMuted, this);
    label->setWordWrap(false);
    layout->addWidget(label);
}

// Starting obscured sets the tooltip and accessible name from construction; the fixed 40 by 40
// matches sizeHint.
AuthPasswordEye::AuthPasswordEye(QWidget *parent) : AppTappable(parent) {
    setObscured(true);
    setFixedSize(40, 40);
}

// Tooltip and accessible name name the action a tap would take, not the current state; the repaint
// swaps the glyph to match.
void AuthPasswordEye::setObscured(bool obscured) {
    m_obscured = obscured;
    const QString tip =
        obscured ? QStringLiteral("Mostrar senha") : QStringLiteral("Ocultar senha");
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

// Ink over the whole round shape, then the glyph at 20: the open eye while text is obscured, the
// crossed one while it shows.
void AuthPasswordEye::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addEllipse(QRectF(rect()));
    ink()->paint(p, shape, AppTokensOf::tokens().textMuted);
    paintGlyph(p, QRectF(rect()), m_obscured ? glyph::visibility : glyph::visibilityOff, 20,
               AppTokensOf::tokens().textMuted);
}

// The input box: fill, outline (accent while focused), the glyph, the edit and the eye.
class AuthField::Box final : public QWidget {
public:
    Box(double radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}
    QLineEdit *edit = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        fillRoundedRect(p, r, m_radius, AppTokensOf::tokens().subtleFill);
        // Focus is read at paint time; FocusWatch repaints the box on each focus change, and a box
        // whose edit is not yet set draws unfocused.
        const bool focused = edit != nullptr && edit->hasFocus();
        strokeRoundedRect(p, r, m_radius,
                          focused ? AppTokensOf::tokens().accent : AppTokensOf::tokens().border,
                          focused ? 1.5 : 1.0);
    }

private:
    double m_radius;
};

AuthField *makeAuthEmailField(const QString &hint) {
    AuthFieldOptions options;
    options.label = QStringLiteral("E-mail");
    options.hint = hint;
    options.icon = glyph::mail;
    options.emailKeyboard = true;
    return new AuthField(options);
}

// An empty `hint` leaves the placeholder unset; the field starts obscured and carries the eye.
AuthField *makeAuthPasswordField(const QString &label, const QString &hint, char32_t icon) {
    AuthFieldOptions options;
    options.label = label;
    if (!hint.isEmpty()) options.hint = hint;
    options.icon = icon;
    options.obscureText = true;
    options.withEye = true;
    return new AuthField(options);
}

// Label and a 7 px gap, then the Box row of glyph, stretching edit and eye. The accessible name
// falls back from semanticLabel to label to hint to empty.
AuthField::AuthField(AuthFieldOptions options, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options.label) {
        column->addWidget(new AuthFieldLabel(*options.label, options.labelFontSize,
                                             options.labelFontWeight, options.labelLetterSpacing,
                                             this));
        column->addSpacing(7);
    }
    auto *box = new Box(options.radius, this);
    auto *row = new QHBoxLayout(box);
    // With a glyph, 13 px of spacing replaces the left margin and the vertical inset drops from 14
    // to 13; without an eye the right keeps 13 px.
    const int inset = options.icon ? 13 : 14;
    row->setContentsMargins(options.icon ? 0 : 14, inset, options.withEye ? 0 : 13, inset);
    row->setSpacing(0);
    if (options.icon) {
        row->addSpacing(13);
        row->addWidget(new AppIcon(*options.icon, 19, AppColor::textMuted, box), 0,
                       Qt::AlignVCenter);
        row->addSpacing(9);
    }
    m_edit = new QLineEdit(box);
    box->edit = m_edit;
    makeBareLineEdit(m_edit);
    m_edit->setFont(appSansFont(15));
    applyLineEditPalette(m_edit);
    if (options.hint) m_edit->setPlaceholderText(*options.hint);
    if (options.emailKeyboard) m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_edit->setEchoMode(options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setAccessibleName(
        options.semanticLabel.value_or(options.label.value_or(options.hint.value_or(QString()))));
    row->addWidget(m_edit, 1);
    if (options.withEye) {
        // The eye sits in the inset band, so the box keeps the height the inset gives it.
        row->setContentsMargins(options.icon ? 0 : 14, 0, 0, 0);
        // With an icon and an 18 px line this is 18 + 2 × 13 = 44, and the 40 px eye is centred in
        // it.
        m_edit->setFixedHeight(QFontMetrics(m_edit->font()).height() + 2 * inset);
        m_eye = new AuthPasswordEye(box);
        m_eye->setObscured(options.obscureText);
        row->addWidget(m_eye, 0, Qt::AlignVCenter);
        row->addSpacing(13);
        // The eye only signals; echo changes when the owner calls setObscured, which also keeps
        // the eye's glyph in step.
        connect(m_eye, &QAbstractButton::clicked, this, &AuthField::eyeToggled);
    }
    column->addWidget(box);
    m_edit->installEventFilter(box);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit submitted(m_edit->text()); });
    // The box repaints its outline when the edit gains or loses focus.
    class FocusWatch final : public QObject {
    public:
        FocusWatch(QWidget *box, QObject *parent) : QObject(parent), m_box(box) {}
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) m_box->update();
            return false;
        }

    private:
        QWidget *m_box;
    };
    m_edit->removeEventFilter(box);
    // Parented to the edit, so it dies with it; focus events are never consumed.
    m_edit->installEventFilter(new FocusWatch(box, m_edit));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool AuthField::event(QEvent *event) {
    // The edit carries a palette of its own, built from the tokens of the theme in effect.
    if (event->type() == appThemeChangeEvent()) applyLineEditPalette(m_edit);
    return QWidget::event(event);
}

QString AuthField::text() const { return m_edit->text(); }
void AuthField::setText(const QString &text) { m_edit->setText(text); }

void AuthField::setObscured(bool obscured) {
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye) m_eye->setObscured(obscured);
}

namespace {

// Where a line edit draws its placeholder, as QLineEdit lays out its line: the style's
// contents box less the text margins and the two pixels it keeps on each side.
QRectF placeholderRoom(const QLineEdit *edit) {
    // The option is filled as QLineEdit fills it for its own paint, so the style returns the same
    // contents box; a frameless edit gets line width 0.
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->contentsRect();
    panel.lineWidth = edit->hasFrame()
                          ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit)
                          : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    const QRect r = edit->style()
                        ->subElementRect(QStyle::SE_LineEditContents, &panel, edit)
                        .marginsRemoved(edit->textMargins());
    // The line is centred, spare space rounded up: a box 24 high with a 17 px line gives (24 − 17
    // + 1) / 2 = 4. Width never goes below 0.
    const int lineHeight = edit->fontMetrics().height();
    constexpr int kSide = 2;
    return QRectF(r.x() + kSide, r.y() + (r.height() - lineHeight + 1) / 2,
                  std::max(0, r.width() - 2 * kSide), lineHeight);
}

// Puts the fitted placeholder in just before the edit paints it, so it follows every size,
// font and placeholder the edit has; a placeholder the owner sets replaces the whole one.
class PlaceholderFit final : public QObject {
public:
    // The name lets fitPlaceholderText find an existing fitter; the edit parents it.
    explicit PlaceholderFit(QLineEdit *edit) : QObject(edit), m_edit(edit) {
        setObjectName(QStringLiteral("placeholderFit"));
        edit->installEventFilter(this);
    }

    // The filter sees Paint before the edit does, so a placeholder replaced here is painted in the
    // same pass.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_edit && event->type() == QEvent::Paint) fit();
        return false;
    }

private:
    void fit() {
        // A placeholder other than the one last shown came from the owner: it becomes the whole
        // text and forces a refit.
        if (m_edit->placeholderText() != m_shown) {
            m_whole = m_shown = m_edit->placeholderText();
            m_fitted.clear();
        }
        // Qt draws no placeholder while the edit has text, so there is nothing to fit.
        if (m_whole.isEmpty() || !m_edit->text().isEmpty()) return;
        const QRectF room = placeholderRoom(m_edit);
        const QFont font = m_edit->font();
        // Refits only on a new placeholder, room or font, always from the whole text, so a wider
        // room gets back words cut before.
        if (m_fitted.isEmpty() || room != m_room || font != m_font) {
            m_fitted = m_whole;
            m_room = room;
            m_font = font;
            m_shown = fitText(m_whole, font, room.width()).shown;
            // Qt shows it as it is, since it fits.
            if (m_shown != m_edit->placeholderText()) m_edit->setPlaceholderText(m_shown);
        }
        // Runs on every paint that shows the placeholder, handing over whole and shown texts, the
        // room and the shown advance.
        noteFittedText(m_edit, m_whole, m_shown, m_room,
                       QFontMetricsF(m_font).horizontalAdvance(m_shown));
    }

    QLineEdit *m_edit;
    QString m_whole;
    QString m_shown;
    QString m_fitted; // the whole text `m_shown` was fitted from, in `m_room` of `m_font`
    QRectF m_room;
    QFont m_font;
};

// Keeps a field's leading icon centred on the field's height.
class LeadingIconPlacer final : public QObject {
public:
    LeadingIconPlacer(QLineEdit *edit, AppIcon *icon) : QObject(edit), m_icon(icon) {
        edit->installEventFilter(this);
        place(edit);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize) place(static_cast<QWidget *>(watched));
        return false;
    }

private:
    // 12 px from the left, centred vertically: a 44 px edit and 20 px icon give y = 12.
    void place(const QWidget *edit) { m_icon->move(12, (edit->height() - m_icon->height()) / 2); }

    AppIcon *m_icon;
};

} // namespace

void fitPlaceholderText(QLineEdit *edit) {
    if (!edit->findChild<PlaceholderFit *>(QStringLiteral("placeholderFit"),
                                           Qt::FindDirectChildrenOnly))
        new PlaceholderFit(edit);
}

// The icon lets mouse input through to the edit. The left text margin becomes the size rounded up
// plus 10, 30 for size 20; other margins are kept.
void addLeadingIcon(QLineEdit *edit, char32_t glyph, double size) {
    auto *icon = new AppIcon(glyph, size, AppColor::textMuted, edit);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    new LeadingIconPlacer(edit, icon);
    const QMargins margins = edit->textMargins();
    edit->setTextMargins(int(std::ceil(size)) + 10, margins.top(), margins.right(),
                         margins.bottom());
}

} // namespace tessaly
