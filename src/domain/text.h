#pragma once

#include <QString>

namespace tessaly {

// Trims, splits at runs of white space, capitalises the first letter of every word and
// lower-cases the rest, joining with single blanks. Blank text is returned unchanged.
QString capitalizeWords(const QString &text);

} // namespace tessaly
