#include "presentation/kit/app_fonts.h"

#include <QDebug>
#include <QFontDatabase>
#include <QStringList>

#include <cmath>

namespace tessaly {

namespace {

// The build compiles every file of third_party_fonts into this resource folder.
QString loadFolder(const QString &pattern, const QString &regularFile) {
    QString family;
    // Every weight is registered: the text theme uses 400 to 800 and Qt matches weights
    // within one family, so all files must be known before the first lookup.
    static const QStringList weights = {
        QStringLiteral("100Thin"),   QStringLiteral("200ExtraLight"),
        QStringLiteral("300Light"),  QStringLiteral("400Regular"),
        QStringLiteral("500Medium"), QStringLiteral("600SemiBold"),
        QStringLiteral("700Bold"),   QStringLiteral("800ExtraBold"),
        QStringLiteral("900Black")};
    for (const QString &w : weights) {
        for (const QString &suffix : {QString(), QStringLiteral("_Italic")}) {
            const QString path = QStringLiteral(":/fonts/%1_%2%3.ttf").arg(pattern, w, suffix);
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (path.endsWith(regularFile) && !families.isEmpty()) family = families.first();
        }
    }
    if (family.isEmpty()) qWarning() << "Fonte não encontrada nos recursos:" << regularFile;
    return family;
}

AppFontFamilies registerAll() {
    AppFontFamilies f;
    f.sans = loadFolder(QStringLiteral("Archivo"), QStringLiteral("Archivo_400Regular.ttf"));
    f.narrow =
        loadFolder(QStringLiteral("ArchivoNarrow"), QStringLiteral("ArchivoNarrow_400Regular.ttf"));
    const int iconId = QFontDatabase::addApplicationFont(
        QStringLiteral(":/fonts/MaterialSymbolsRounded_400Regular.ttf"));
    const QStringList iconFamilies = QFontDatabase::applicationFontFamilies(iconId);
    if (!iconFamilies.isEmpty())
        f.icons = iconFamilies.first();
    else
        qWarning() << "Fonte de ícones não encontrada nos recursos";
    return f;
}

QFont makeFont(const QString &family, double size, int weight, double letterSpacing) {
    QFont font(family);
    font.setFamilies({family});
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Set even when zero: a font that leaves it unset takes the spacing of the widget it is
    // drawn on (the application font has some), and its text comes out wider than measured.
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace

const AppFontFamilies &loadAppFonts() {
    static const AppFontFamilies families = registerAll();
    return families;
}

QFont appFont(const AppTextStyle &style) {
    const AppFontFamilies &f = loadAppFonts();
    // Archivo Narrow's default figures already have one advance for every digit, which is
    // what the title styles' tabular figures ask for; Qt 6.4 cannot switch font features.
    return makeFont(style.family == AppFontFamily::narrow ? f.narrow : f.sans, style.size,
                    style.weight, style.letterSpacing);
}

QFont appFont(AppTextRole role) {
    return appFont(detail::buildTextTheme()[static_cast<std::size_t>(role)]);
}

QFont appSansFont(double size, int weight, double letterSpacing) {
    return makeFont(loadAppFonts().sans, size, weight, letterSpacing);
}

QFont appIconFont(double size) {
    QFont font = makeFont(loadAppFonts().icons, size, 400, 0);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    return font;
}

QString appGlyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

} // namespace tessaly
