/*
 * Writes a warning line for a task failure that nobody awaited. The text comes from AppException's
 * message, from std::exception's what(), or from a fixed phrase for any other thrown value.
 */
#include "core/utils/fire_and_forget.h"

#include "core/net/errors.h"

#include <QDebug>

namespace tessaly::detail {

void logDroppedFailure(const QString &label, std::exception_ptr failure) {
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("falha desconhecida");
    }
    qWarning().noquote() << "ERRO em" << label + QStringLiteral(":") << text;
}

} // namespace tessaly::detail
