#pragma once

#include "presentation/scout/scout_widgets.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace tessaly {
class AppText;
}

namespace tessaly::scout {

enum class ClockLook { finished, timeUp, paused, running };

// A team's crest (logo or monogram) over its name.
class Crest final : public QWidget {
    Q_OBJECT
public:
    explicit Crest(bool ours, QWidget *parent = nullptr);
    void setContent(const QString &name, const std::optional<QString> &logoPath, bool wide);
    // Without its name, the crest is the square alone: the scoreboard then sets the name
    // under the whole row, where it has more room.
    void setNameShown(bool shown);
    AppText *nameText() const { return m_nameText; }
    // The logo's or monogram's rounded square, in the crest's coordinates, and its corners.
    QRectF squareRect() const;
    double radius() const;
    QString monogram() const;
    bool showsLogo() const { return !m_logo.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeName();

    bool m_ours;
    QString m_name;
    std::optional<QString> m_logoPath;
    QImage m_logo;
    double m_size = 52;
    bool m_wide = false;
    bool m_nameShown = true;
    AppText *m_nameText;
};

class ScoreLine;

// The score box of one period in the strip.
class PeriodBox final : public QWidget {
    Q_OBJECT
public:
    explicit PeriodBox(QWidget *parent = nullptr);
    void setContent(qint64 period, qint64 our, qint64 opp, bool isCurrent, bool wide);
    qint64 ours() const { return m_our; }
    qint64 theirs() const { return m_opp; }
    QColor ourColor() const;
    QColor theirColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_period = 1;
    qint64 m_our = 0;
    qint64 m_opp = 0;
    bool m_current = false;
    bool m_wide = false;
};

class ClockButton final : public ClickArea {
    Q_OBJECT
public:
    explicit ClockButton(QWidget *parent = nullptr);
    void setLook(ClockLook look);
    ClockLook look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClockLook m_look = ClockLook::paused;
};

// The crests, the clock, the score with the opponent stepper, and the period strip.
class Scoreboard final : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString ourName;
        std::optional<QString> ourLogo;
        QString opponentName;
        std::optional<QString> opponentLogo;
        qint64 ourTotal = 0;
        qint64 opponentTotal = 0;
        QList<qint64> ourPointsByPeriod;
        QList<qint64> opponentPointsByPeriod;
        qint64 period = 1;
        bool showStepper = false;
        bool wide = false;
        friend bool operator==(const Content &, const Content &) = default;
    };
    explicit Scoreboard(QWidget *parent = nullptr);
    void setContent(const Content &content);
    void setClock(qint64 seconds, ClockLook look);

    std::function<void()> onClockButton;
    std::function<void()> onStepperPlus;
    std::function<void()> onStepperMinus;

    ClockButton *clockButton() const { return m_clockButton; }
    QString clockText() const;
    QString scoreText() const;
    QList<PeriodBox *> periodBoxes() const { return m_boxes; }
    QWidget *stepper() const;
    AppText *ourScore() const;
    AppText *opponentScore() const;
    // How much the score line is scaled down to fit its room (1: not at all).
    double scoreScale() const;
    Crest *ourCrest() const { return m_ourCrest; }
    Crest *opponentCrest() const { return m_opponentCrest; }
    // The club's name as shown: under its crest, or in the row under the crests.
    AppText *nameText(bool ours) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySizes();

    Content m_content;
    Crest *m_ourCrest;
    Crest *m_opponentCrest;
    QWidget *m_centre;
    ClockButton *m_clockButton;
    AppText *m_clockText;
    ScoreLine *m_scoreLine;
    QWidget *m_names;
    AppText *m_ourName;
    AppText *m_theirName;
    QWidget *m_strip;
    QScrollArea *m_stripScroll;
    QHBoxLayout *m_stripLayout;
    QList<PeriodBox *> m_boxes;
    ClockLook m_look = ClockLook::paused;
};

} // namespace tessaly::scout
