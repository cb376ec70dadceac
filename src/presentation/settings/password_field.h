#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace tessaly {
class AppIconButton;
class AppText;
}

namespace tessaly::settings {

// A labelled password input of the account forms: caption in small capitals, the field with
// a leading icon and an eye at its end that shows or hides the typed text.
class PasswordField final : public QWidget {
    Q_OBJECT
public:
    PasswordField(const QString &label, char32_t icon, const QString &hint = {},
                  QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    bool isObscured() const;
    void setObscured(bool obscured);
    AppIconButton *eye() const { return m_eye; }

private:
    QLineEdit *m_edit;
    AppIconButton *m_eye;
};

// The error line of a form: danger-soft box, error mark and the message in danger colour.
class NoticeLine final : public QWidget {
    Q_OBJECT
public:
    explicit NoticeLine(QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppText *m_text;
};

} // namespace tessaly::settings
