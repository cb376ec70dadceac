// The cases of a lock table, each a test of its own: a case that a system cannot make is reported
// skipped on its own, and the cases that ran count as run.
#pragma once

#include <QByteArray>

#include <cctype>
#include <string>

namespace tessaly::test {

// A case's words as a GoogleTest name: "a live copy, dated 2 s before" -> "ALiveCopyDated2SBefore".
inline std::string caseTestName(const QByteArray &words) {
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        const auto byte = static_cast<unsigned char>(c);
        // "launch's" stays one word.
        if (c == '\'') continue;
        if (std::isalnum(byte) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? char(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name;
}

} // namespace tessaly::test
