#pragma once

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "domain/models.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/training/training_box_look.h"

#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QTimer;

namespace tessaly {

class AppText;
class AppIcon;
class PersonNameList;

namespace training {

// Rows of widgets that wrap, each row as high as its tallest item.
class FlowLayout final : public QLayout {
public:
    FlowLayout(int hSpacing, int vSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_h;
    int m_v;
};

// A rounded box drawn with token colours, holding a layout of its own.
class Box : public QWidget {
    Q_OBJECT
public:
    explicit Box(QWidget *parent = nullptr);
    void setFill(std::optional<AppColor> fill) {
        m_look.fill = fill;
        update();
    }
    void setBorder(std::optional<AppColor> border, double width = 1) {
        m_look.border = border;
        m_look.borderWidth = width;
        update();
    }
    void setRadius(double r) {
        m_look.radius = r;
        update();
    }
    void setOpacity(double o) {
        m_opacity = o;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BoxLook m_look;
    double m_opacity = 1;
};

// A one-line text field on the subtle fill, its border hairline, secondary when focused and
// danger while in error.
class NumberField final : public QWidget {
    Q_OBJECT
public:
    NumberField(const QString &text, int maxLength, const QString &allowedChars, double fontSize,
                QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    void setError(bool error);
    void setFieldFill(AppColor fill);
    void setRadius(double r) { m_radius = r; }
    // Replaces the text without reporting it as typed.
    void setTextQuietly(const QString &text);

signals:
    void edited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    bool m_error = false;
    AppColor m_fill = AppColor::subtleFill;
    double m_radius = 10;
};

// Tells a tap from a hold: a hold fires `longPressed` once, half a second after the press,
// and the release that ends it is no tap.
class HoldButton : public QWidget {
    Q_OBJECT
public:
    explicit HoldButton(QWidget *parent = nullptr);

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    virtual bool startsHold(Qt::MouseButton button) const { return button == Qt::LeftButton; }
    // A release over the widget; `held` when it ended a hold or a press that started none.
    virtual void releasedInside(Qt::MouseButton button, bool held) = 0;

private:
    QTimer *m_hold;
    bool m_longFired = false;
};

// The hit counter: a tap adds one, a right click takes one, a long press opens typing.
class TapPad final : public HoldButton {
    Q_OBJECT
public:
    TapPad(QString name, QWidget *parent = nullptr);
    void setValueText(const QString &text);
    QString shownText() const;
    QSize sizeHint() const override;

signals:
    void secondaryTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void releasedInside(Qt::MouseButton button, bool held) override;

private:
    QString m_name;
    QString m_text;
};

// A 34 × 34 square: tap and long press; dimmed and deaf while disabled.
class StepButton final : public HoldButton {
    Q_OBJECT
public:
    StepButton(char32_t glyph, const QString &tooltip, QWidget *parent = nullptr);
    void setDisabledLook(bool disabled);
    bool isDisabledLook() const { return m_disabled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Any button holds, so a long press of the right one clears as well.
    bool startsHold(Qt::MouseButton) const override { return !m_disabled; }
    void releasedInside(Qt::MouseButton button, bool held) override;

private:
    char32_t m_glyph;
    bool m_disabled = false;
};

// What one athlete's row shows and reports.
struct MeasureRowModel {
    Player player;
    QString valueText;
    int decimals = 0;
    QString unitSuffix;
    std::optional<double> attemptsCap;
    bool isHits = false;
    QString totalText;
    std::optional<QString> error;
    std::function<void(const QString &)> onChanged;
    std::function<void(int)> onStep;
    std::function<void()> onClear;
    std::function<void(const QString &)> onTotalChanged;
    std::function<void()> onTypeHits;
};

class MeasureRow final : public QWidget {
    Q_OBJECT
public:
    explicit MeasureRow(const MeasureRowModel &model, QWidget *parent = nullptr);
    // The parts that change while typing, without recreating the fields.
    void update(const QString &valueText, std::optional<double> cap,
                const std::optional<QString> &error);
    NumberField *valueField() const { return m_value; }
    NumberField *totalField() const { return m_total; }
    TapPad *pad() const { return m_pad; }
    StepButton *minus() const { return m_minus; }
    const Player &player() const { return m_player; }
    // The athlete's name is told apart from the other names of `names` (the rows of a form).
    void setNameList(PersonNameList *names);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kCardMargin = 10, kBadge = 32, kNameGap = 10;
    // Narrower than this beside the fields, the name takes its own line above them.
    static constexpr int kLeastNameRoom = 90;
    void addValueField(QHBoxLayout *row, const MeasureRowModel &model, const QString &name);
    void addHitsFields(QHBoxLayout *row, const MeasureRowModel &model, const QString &name);

    Player m_player;
    bool m_hits;
    bool m_controlsBelow = false;
    Box *m_card = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QHBoxLayout *m_top = nullptr;
    QWidget *m_controls = nullptr;
    NumberField *m_value = nullptr;
    NumberField *m_total = nullptr;
    TapPad *m_pad = nullptr;
    StepButton *m_minus = nullptr;
    AppText *m_slash = nullptr;
    AppText *m_name = nullptr;
    QWidget *m_errorLine = nullptr;
    AppText *m_errorText = nullptr;
};

QWidget *sectionLabel(const QString &text);
QWidget *summaryCard(const QString &label, const QString &value, AppColor color);
QWidget *centerNotice(const QString &title, const QString &message, const QString &actionLabel,
                      std::function<void()> onAction);
AppTextStyle narrowStyle(double size);
AppTextStyle textStyleOf(double size, int weight = 400, std::optional<double> lineHeight = {});

} // namespace training
} // namespace tessaly
