#pragma once

#include "presentation/kit/app_buttons.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace tessaly {

// Line edits of the kit draw no box of their own: the field around them paints it.
void makeBareLineEdit(QLineEdit *edit);
// The text and placeholder colours of the theme in effect, on a transparent base.
void applyLineEditPalette(QLineEdit *edit);
// Makes `edit` show a placeholder too long for its room as the kit cuts texts (see fitText),
// with the whole placeholder in its tooltip while the cut one shows, instead of Qt's own cut.
// The kit's style does it for every line edit it polishes; the placeholder set last stays the
// whole one.
void fitPlaceholderText(QLineEdit *edit);
// A glyph at the start of `edit` (a search field's magnifier), muted, centred on the field's
// height, the text kept clear of it.
void addLeadingIcon(QLineEdit *edit, char32_t glyph, double size = 20);

// The labelled fields of the account screens and of the settings' password dialog.
class AuthFieldLabel final : public QWidget {
    Q_OBJECT
public:
    AuthFieldLabel(const QString &text, double fontSize, int fontWeight, double letterSpacing,
                   QWidget *parent = nullptr);
};

class AuthPasswordEye final : public AppTappable {
    Q_OBJECT
public:
    explicit AuthPasswordEye(QWidget *parent = nullptr);
    void setObscured(bool obscured);
    bool obscured() const { return m_obscured; }
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_obscured = true;
};

struct AuthFieldOptions {
    std::optional<QString> label;
    std::optional<QString> hint;
    std::optional<char32_t> icon;
    bool obscureText = false;
    bool withEye = false;
    bool emailKeyboard = false;
    std::optional<QString> semanticLabel;
    double labelFontSize = 12;
    int labelFontWeight = 700;
    double labelLetterSpacing = 0.72;
    double radius = 13;
};

// A labelled single-line field. Enter emits `submitted`; the eye (when asked for) emits
// `eyeToggled` and the owner decides what is hidden.
class AuthField final : public QWidget {
    Q_OBJECT
public:
    explicit AuthField(AuthFieldOptions options, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    AuthPasswordEye *eye() const { return m_eye; }
    QString text() const;
    void setText(const QString &text);
    void setObscured(bool obscured);

signals:
    void submitted(const QString &text);
    void eyeToggled();

protected:
    bool event(QEvent *event) override;

private:
    class Box;
    QLineEdit *m_edit;
    AuthPasswordEye *m_eye = nullptr;
};

AuthField *makeAuthEmailField(const QString &hint);
AuthField *makeAuthPasswordField(const QString &label, const QString &hint, char32_t icon);

} // namespace tessaly
