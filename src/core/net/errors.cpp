#include "core/net/errors.h"

namespace tessaly {

AppException::AppException(QString message)
    : _message(std::move(message)), _utf8(_message.toStdString()) {}

UnauthenticatedException::UnauthenticatedException()
    : AppException(QStringLiteral("Não autenticado. Faça login.")) {}

NetworkUnavailableException::NetworkUnavailableException()
    : AppException(QStringLiteral("Servidor indisponível. Verifique sua conexão.")) {}

} // namespace tessaly
