#pragma once

#include "core/theme/app_icons.h"
#include "core/theme/app_tokens.h"
#include "presentation/auth/logic/auth_forms.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/text_field.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace tessaly {

class AppText;
class AppIcon;

// The small kit the account screens are drawn with (also used by the splash, the update
// screen and the settings' password dialog).

// A widget whose shadow reaches beyond its own box. Qt clips a widget's painting to its
// rectangle, so the nearest AuthShadowHost ancestor paints the shadow beneath it.
class AuthShadowCaster {
public:
    virtual ~AuthShadowCaster() = default;
    // Paints the shadow in the caster's own coordinates (the painter is translated).
    virtual void paintCastShadow(QPainter &p) const = 0;
};

// Paints the shadows of the casters whose nearest host is `host`.
void paintCastShadows(QPainter &p, QWidget *host);
// Asks the host of a caster to repaint (its shadow moved or changed).
void updateShadowHost(QWidget *caster);

// A plain container that hosts its children's shadows.
class AuthShadowHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A centred text that acts as a link; inert (muted, no action) while it has no action.
class AuthTextLink final : public AppTappable {
    Q_OBJECT
public:
    AuthTextLink(const QString &text, double fontSize, int fontWeight,
                 std::optional<AppColor> color, QMargins padding, QWidget *parent = nullptr);
    // None makes the link inert.
    void setAction(std::function<void()> onTap);
    bool isActive() const { return bool(m_onTap); }
    void setFontWeight(int weight);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont linkFont() const;
    double m_fontSize;
    int m_fontWeight;
    std::optional<AppColor> m_color;
    QMargins m_padding;
    std::function<void()> m_onTap;
};

enum class AuthNoticeKind { bad, good, info };

struct AuthNoticeStyle {
    QMargins padding{12, 11, 12, 11};
    double radius = 12;
    int gap = 7;
    double iconSize = 17;
    double fontSize = 12;
    double lineHeight = 1.5;
    bool mutedText = false;
};

class AuthNoticeBox : public QWidget {
    Q_OBJECT
public:
    AuthNoticeBox(const QString &message, AuthNoticeKind kind, AuthNoticeStyle style = {},
                  QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;
    AuthNoticeKind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AuthNoticeKind m_kind;
    AuthNoticeStyle m_style;
    AppText *m_text;
};

// The error line: a `bad` notice showing the message through `padronizar`.
class AuthErrorMessage final : public AuthNoticeBox {
    Q_OBJECT
public:
    explicit AuthErrorMessage(const QString &message = {}, QWidget *parent = nullptr);
    void setError(const QString &message);
};

// Six boxes over one invisible field holding the code (digits only, six at most).
class AuthCodeCells final : public QWidget {
    Q_OBJECT
public:
    explicit AuthCodeCells(QWidget *parent = nullptr);
    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    double cellWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After every edit, with the filtered text.
    void edited(const QString &text);
    void submitted(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_edit;
};

class AuthStepBar final : public QWidget {
    Q_OBJECT
public:
    explicit AuthStepBar(int total = 4, QWidget *parent = nullptr);
    void setCurrent(int current);
    int current() const { return m_current; }
    QSize sizeHint() const override { return QSize(200, 4); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_total;
    int m_current = 0;
};

class AuthSoftBadge final : public QWidget {
    Q_OBJECT
public:
    AuthSoftBadge(char32_t icon, double size, double radius, double iconSize,
                  QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    double m_size;
    double m_radius;
    double m_iconSize;
};

struct AuthLogoBadgeStyle {
    double size = 78;
    double radius = 24;
    char32_t icon = glyph::basketball;
    double iconSize = 42;
    bool softGradient = false;
    bool deepGradient = false;
    bool topHighlight = false;
    double shadowBlur = 40;
    double shadowOffsetY = 18;

    static AuthLogoBadgeStyle login();
    static AuthLogoBadgeStyle registration();
    static AuthLogoBadgeStyle splash();
};

class AuthLogoBadge final : public QWidget, public AuthShadowCaster {
    Q_OBJECT
public:
    explicit AuthLogoBadge(AuthLogoBadgeStyle style, QWidget *parent = nullptr);
    void paintCastShadow(QPainter &p) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AuthLogoBadgeStyle m_style;
};

struct AuthButtonStyle {
    double iconSize = 21;
    double radius = 13;
    std::optional<double> letterSpacing;
    double verticalPadding = 13;
    double shadowBlur = 20;
    double shadowSpread = -6;
    double shadowOffsetY = 8;
};

class AuthGradientButton final : public AppTappable, public AuthShadowCaster {
    Q_OBJECT
public:
    AuthGradientButton(const QString &label, AuthButtonStyle style = {}, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setIcon(std::optional<char32_t> icon);
    void setBusy(bool busy, const QString &busyLabel = {});
    bool isBusy() const { return m_busy; }
    void paintCastShadow(QPainter &p) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void interactionChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setPressedDown(bool pressed);
    QFont labelFont() const;

    AuthButtonStyle m_style;
    std::optional<char32_t> m_icon;
    bool m_busy = false;
    QString m_busyLabel;
    // Kept apart from the tappable's own press: a busy button swallows the release.
    bool m_pressed = false;
    QTimer m_spinTimer;
    qint64 m_spinStart = 0;
};

// The card of the login and registration forms: `surfaceContainer`, hairline `border`,
// radius 22, the `shadows` token, 22 of inner space. Its children go into `body()`.
class AuthCard final : public AuthShadowHost {
    Q_OBJECT
public:
    explicit AuthCard(QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};

// The frame every account screen shares: its backdrop, the content centred and scrolling
// with 28 of inset, at most 380 wide, entering with the screen fade. Add the column's
// children to `column()`.
class AuthScreenFrame final : public QWidget {
    Q_OBJECT
public:
    explicit AuthScreenFrame(AppScreenBg bg, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }
    QWidget *columnWidget() const { return m_columnWidget; }

private:
    QVBoxLayout *m_column;
    QWidget *m_columnWidget;
};

// `child` inside a box with the given margins: a hidden box takes no room at all.
QWidget *authPadded(QWidget *child, QMargins margins);

// The account forms' e-mail field and their password fields (obscured, with the eye).

// The common end of the sign-in and registration forms: the error line under the fields
// with the busy state of the button, and where a finished attempt leads.
void showAuthFormState(AuthErrorMessage *line, QWidget *lineSlot, AuthGradientButton *button,
                       const std::optional<QString> &error, bool busy);
void followAuthOutcome(const AuthOutcome &outcome,
                       const std::function<void(QString)> &onNeedsVerification,
                       const std::function<void(QString)> &onSuccess);

} // namespace tessaly
