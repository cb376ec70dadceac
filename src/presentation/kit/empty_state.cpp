/*
 * Builds the centred block of an empty state: an optional picture or icon, a title, a muted
 * message and an optional action, stacked with fixed gaps and centred vertically by stretches.
 * EmptyStateArt paints an asset image into a fixed 104 square, and centredColumnOf stacks the
 * given widgets with a gap before each.
 */
#include "presentation/kit/empty_state.h"

#include "presentation/kit/app_art.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessaly {

EmptyStateArt::EmptyStateArt(const QString &asset, QWidget *parent)
    : QWidget(parent), m_asset(asset) {
    setFixedSize(104, 104);
}

void EmptyStateArt::paintEvent(QPaintEvent *) {
    const double dpr = devicePixelRatioF();
    // The image is requested at physical pixels so it stays sharp on dense screens: at ratio 2 it
    // asks for 208 by 208.
    const QSize px(static_cast<int>(104 * dpr), static_cast<int>(104 * dpr));
    QImage img = appAssetImage(m_asset, px);
    // A missing asset paints nothing and leaves the space empty.
    if (img.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the aspect ratio and centres the image: a 208 by 104 image becomes 104 by 52, drawn at
    // y 26.
    const QSizeF s = QSizeF(img.size()).scaled(QSizeF(104, 104), Qt::KeepAspectRatio);
    p.drawImage(QRectF((104 - s.width()) / 2, (104 - s.height()) / 2, s.width(), s.height()), img);
}

QWidget *centredColumnOf(const QList<QWidget *> &items, const QList<int> &gapsBefore) {
    auto *col = new QWidget();
    auto *l = new QVBoxLayout(col);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // gapsBefore needs an entry for each item; a gap of zero or less adds no spacing.
        if (gapsBefore[i] > 0) l->addSpacing(gapsBefore[i]);
        l->addWidget(items[i], 0, Qt::AlignHCenter);
    }
    return col;
}

ReportEmptyArt::ReportEmptyArt(std::optional<QString> asset, std::optional<char32_t> icon,
                               const QString &title, const QString &message, QWidget *action,
                               QWidget *parent)
    : QWidget(parent), m_title(title), m_action(action) {
    setObjectName(QStringLiteral("ReportEmptyArt"));
    QList<QWidget *> items;
    QList<int> gaps;
    // An asset takes precedence over an icon when both are given.
    if (asset) {
        items.append(new EmptyStateArt(*asset));
        gaps.append(0);
    } else if (icon) {
        items.append(new AppIcon(*icon, 40, AppColor::textMuted));
        gaps.append(0);
    }
    auto *t = new AppText(title, currentAppTheme().text(AppTextRole::titleMedium).withSize(20));
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    items.append(t);
    // The title gets 10 of space above it only when a picture or icon comes first.
    gaps.append(items.size() > 1 ? 10 : 0);
    auto *m = new AppText(
        message, currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.6),
        AppColor::textMuted);
    m->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Capping the message at 380 makes long messages wrap instead of widening the column.
    m->setMaximumWidth(380);
    items.append(m);
    gaps.append(6);
    if (action) {
        items.append(action);
        gaps.append(18);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 40, 24, 40);
    // Equal stretches above and below centre the column vertically.
    outer->addStretch(1);
    outer->addWidget(centredColumnOf(items, gaps));
    outer->addStretch(1);
}

} // namespace tessaly
