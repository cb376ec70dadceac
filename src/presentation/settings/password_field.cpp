/*
 * Builds two form widgets: a password input and an error notice. PasswordField stacks an
 * upper-cased caption over a QLineEdit, and a horizontal layout placed on the line edit itself
 * holds a leading icon and an eye button, with text margins that keep typed text clear of both.
 * The eye flips the echo mode through setObscured, which also keeps the eye's glyph, tooltip and
 * accessible name in step with the mode. NoticeLine sets an error mark beside a message and paints
 * its own rounded, soft danger background.
 */
#include "presentation/settings/password_field.h"

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tessaly::settings {
namespace {
// Glyph code points. The open eye shows while the text is hidden and the struck eye while it is
// shown.
constexpr char32_t kEyeOpen = 0xE8F4;
constexpr char32_t kEyeStruck = 0xE8F5;
constexpr char32_t kErrorMark = 0xF8B6;
} // namespace

PasswordField::PasswordField(const QString &label, char32_t icon, const QString &hint,
                             QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    const AppTextStyle labelStyle = currentAppTheme()
                                        .text(AppTextRole::labelMedium)
                                        .withSize(12)
                                        .withWeight(700)
                                        .withLetterSpacing(0.72);
    column->addWidget(new AppText(label.toUpper(), labelStyle, AppColor::textMuted, this));

    m_edit = new QLineEdit(this);
    m_edit->setAccessibleName(label);
    m_edit->setPlaceholderText(hint);
    m_edit->setFont(appSansFont(15));
    // The field starts hidden, which matches the open-eye glyph and tooltip given to the eye
    // below, so setObscured need not be called first.
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMinimumHeight(50);
    // Left 38 covers the layout's 12 margin plus the 20-pixel icon with 6 to spare; right 44 keeps
    // the text off the eye at the far end.
    m_edit->setTextMargins(38, 0, 44, 0);
    auto *inside = new QHBoxLayout(m_edit);
    inside->setContentsMargins(12, 0, 4, 0);
    inside->setSpacing(0);
    auto *lead = new AppIcon(icon, 20, AppColor::textMuted, m_edit);
    // Clicks on the icon pass through to the line edit beneath it.
    lead->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(lead, 0, Qt::AlignVCenter);
    // The stretch pushes the eye to the right end.
    inside->addStretch(1);
    m_eye = new AppIconButton(kEyeOpen, QStringLiteral("Mostrar senha"), m_edit, 20,
                              AppColor::textMuted);
    // Tapping the eye leaves keyboard focus in the field, and tabbing skips the eye.
    m_eye->setFocusPolicy(Qt::NoFocus);
    m_eye->setCursor(Qt::PointingHandCursor);
    // The lambda reads the current mode back from the edit, so the echo mode is the toggle's only
    // state.
    m_eye->setOnTap([this] { setObscured(!isObscured()); });
    inside->addWidget(m_eye, 0, Qt::AlignVCenter);
    column->addWidget(m_edit);
}

QString PasswordField::text() const { return m_edit->text(); }

// Only Password echo counts as obscured; any other echo mode set through edit() reads as shown.
bool PasswordField::isObscured() const { return m_edit->echoMode() == QLineEdit::Password; }

void PasswordField::setObscured(bool obscured) {
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setGlyph(obscured ? kEyeOpen : kEyeStruck);
    const QString tip =
        obscured ? QStringLiteral("Mostrar senha") : QStringLiteral("Ocultar senha");
    m_eye->setToolTip(tip);
    // The accessible name follows the tooltip, so a screen reader announces what the next tap will
    // do.
    m_eye->setAccessibleName(tip);
}

NoticeLine::NoticeLine(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(7);
    auto *mark = new AppIcon(kErrorMark, 17, AppColor::danger, this);
    // AlignTop keeps the mark beside the first line when the message wraps.
    row->addWidget(mark, 0, Qt::AlignTop);
    m_text = new AppText(
        QString(), currentAppTheme().text(AppTextRole::bodySmall).withSize(12).withLineHeight(1.5),
        AppColor::danger, this);
    // Stretch 1 gives the message all the width the mark leaves.
    row->addWidget(m_text, 1);
}

void NoticeLine::setMessage(const QString &message) { m_text->setText(message); }
QString NoticeLine::message() const { return m_text->text(); }

void NoticeLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Paints only the rounded background; the child icon and text draw over it.
    fillRoundedRect(p, QRectF(rect()), 12, AppTokensOf::tokens().dangerSoft);
}

} // namespace tessaly::settings
