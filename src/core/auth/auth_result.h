#pragma once

#include <QString>

#include <optional>

namespace tessaly {

// Outcome of an account call, ready for the account screens.
struct AuthResult {
    bool success = false;
    std::optional<QString> error; // the message to show
    std::optional<QString> email; // the e-mail the server confirmed, or the one typed
    bool requiresVerification = false;
    bool alreadyVerified = false;
};

// The remember-me choice and the e-mail of the last remembered sign-in.
struct RememberMeChoice {
    bool rememberMe = true;
    std::optional<QString> lastEmail;
};

} // namespace tessaly
