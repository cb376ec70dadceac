/*
 * Shows a rounded danger-soft panel holding an error mark and a message. setMessage and message
 * only go through the inner text widget. Painting draws just the background and leaves the icon
 * and text to their own widgets.
 */
#include "presentation/settings/notice_line.h"

#include "core/theme/app_icons.h"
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
NoticeLine::NoticeLine(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(7);
    auto *mark = new AppIcon(glyph::error, 17, AppColor::danger, this);
    // Top alignment keeps the mark beside the first line when the message spans several lines.
    row->addWidget(mark, 0, Qt::AlignTop);
    m_text = new AppText(
        QString(), currentAppTheme().text(AppTextRole::bodySmall).withSize(12).withLineHeight(1.5),
        AppColor::danger, this);
    row->addWidget(m_text, 1);
}

void NoticeLine::setMessage(const QString &message) { m_text->setText(message); }
QString NoticeLine::message() const { return m_text->text(); }

void NoticeLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(p, QRectF(rect()), 12, AppTokensOf::tokens().dangerSoft);
}

} // namespace tessaly::settings
