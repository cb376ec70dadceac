/*
 * Gives each fixed failure its Portuguese sentence; the base class keeps both the message and a
 * UTF-8 copy of it for what().
 */
#include "core/net/errors.h"

namespace tessaly {

// m_message is declared before m_utf8, so it is already set when it is converted.
AppException::AppException(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

UnauthenticatedException::UnauthenticatedException()
    : AppException(QStringLiteral("Não autenticado. Faça login.")) {}

NetworkUnavailableException::NetworkUnavailableException()
    : AppException(QStringLiteral("Servidor indisponível. Verifique sua conexão.")) {}

CancelledException::CancelledException()
    : AppException(QStringLiteral("A operação foi cancelada.")) {}

} // namespace tessaly
