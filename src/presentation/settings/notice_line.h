#pragma once

#include <QString>
#include <QWidget>

namespace tessaly {
class AppText;
}

namespace tessaly::settings {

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
