#pragma once

#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_text.h"

#include <QListView>
#include <QPointer>
#include <QSizePolicy>
#include <QTimer>

#include <optional>

class QLineEdit;
class QVariantAnimation;

// The pieces the new-game form is built from; only the form uses them.
namespace tessaly::game {

// The small capitals over a field.
AppTextStyle fieldLabelStyle();
// A bold title in the narrow family.
AppTextStyle narrowTitle(double size);
// A text field of the form's cards: the hint, a length limit and the form's font.
QLineEdit *innerField(const QString &hint, int maxLength);
// Shows `message` under `edit` and outlines it, or clears both.
void markError(QLineEdit *edit, AppText *error, const std::optional<QString> &message);

// The opponent suggestions under the field: a card-coloured box with a hairline, one dense
// row per club, a name too long for its row cut in its middle (the end tells clubs of one
// league apart) with the whole name in the row's tooltip.
class SuggestionList final : public QListView {
public:
    explicit SuggestionList(QWidget *parent = nullptr);
    // Draws the rows as above; a completer given the list puts its own delegate in, so this
    // comes after `QCompleter::setPopup`.
    void useOwnRows();
    // While open, the list stands under `field`, as wide as it and as tall as its rows (at
    // most 200 px), and follows it when the window changes size.
    void followField(QWidget *field);
    // Puts the open list where `followField` says.
    void placeUnderField();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_field;
    QPointer<QWidget> m_fieldWindow;
    bool m_placeQueued = false;
};

// A card of the form: as tall as its texts wrap to at the width it gets, no taller (the form's
// column ends in a stretch that takes what is left).
QSizePolicy wrappingCardPolicy();

// A card whose outline turns to the accent while the pointer is over it (when it can be
// tapped).
class HoverBorderCard final : public AppTappable {
public:
    explicit HoverBorderCard(double radius, QWidget *parent = nullptr);
    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }
    // How far the outline has turned to the accent, from 0 to 1.
    double hoverLevel() const { return m_hover; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void interactionChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    bool m_tappable = true;
    double m_hover = 0;
    QVariantAnimation *m_anim;
};

// The full-width main action with the accent gradient and its glow.
class GradientButton final : public AppTappable {
public:
    explicit GradientButton(QWidget *parent = nullptr);
    void set(char32_t icon, const QString &label, bool busy, bool active);
    bool isActive() const { return m_active; }
    bool isBusy() const { return m_busy; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    bool m_busy = false;
    bool m_active = true;
    double m_phase = 0;
    QTimer m_spin;
};

// The walkover switch: a pill track with a round knob.
class WalkoverSwitch final : public AppTappable {
public:
    explicit WalkoverSwitch(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The own team's crest: its letter on the accent gradient.
class TeamCrest final : public AppText {
public:
    TeamCrest();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Escolher time", beside the opponent field's label.
class ChooseOpponentButton final : public AppTappable {
public:
    ChooseOpponentButton();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The game date as a field that opens the date picker.
class DateBox final : public AppTappable {
public:
    explicit DateBox(AppText *label);
    QSize sizeHint() const override { return QSize(200, 44); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The tune symbol on the accent tile of the statistics card.
class StatsCardTile final : public QWidget {
public:
    StatsCardTile() { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tessaly::game
