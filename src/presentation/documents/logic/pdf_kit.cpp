#include "presentation/documents/logic/pdf_kit.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

const QColor kDark(0x14, 0x1A, 0x24);
const QColor kCoverSub(0xB4, 0xBC, 0xCB);

struct FontMemory {
    QMutex mutex;
    std::optional<PdfFontSet> cachedEmbedded;
    PdfFontSources cachedSources;
    std::optional<PdfFontSet> active;
};
FontMemory &fontMemory() {
    static FontMemory memory;
    return memory;
}

QString registerFont(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        *error = path + QStringLiteral(": não é uma fonte TrueType legível");
        return {};
    }
    return families.first();
}

// Latin Extended-A, letter by letter, to its base letter.
constexpr char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSs"
    "SsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof(kLatinExtendedA) == 129);

QString transliterated(char32_t cp) {
    if (cp <= 0xFF) return QString::fromUcs4(&cp, 1);
    switch (cp) {
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
    case 0x2022:
        return QStringLiteral("-");
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
        return QStringLiteral("'");
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
        return QStringLiteral("\"");
    case 0x2026:
        return QStringLiteral("...");
    case 0x2007:
    case 0x2009:
    case 0x202F:
        return QStringLiteral(" ");
    default:
        break;
    }
    if (cp >= 0x100 && cp <= 0x17F) return QString(QChar(kLatinExtendedA[cp - 0x100]));
    return QStringLiteral("?");
}

QString fixed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // A tiny negative value would read "-0.0".
    if (text.startsWith(u'-') && QString(text.mid(1)).remove(u'0').remove(u'.').isEmpty())
        text.remove(0, 1);
    return text;
}

} // namespace

namespace {

// Without shaping the font's ligatures stay out of the text, so the text layer of the PDF
// spells "fi" with two letters and a reader's search finds every word.
QFont documentFont(const QString &family, double pointSize, QFont::Weight weight) {
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

} // namespace

QFont PdfFontSet::regular(double pointSize) const {
    return documentFont(regularFamily, pointSize, QFont::Normal);
}

QFont PdfFontSet::bold(double pointSize) const {
    return documentFont(boldFamily, pointSize, QFont::Bold);
}

QStringList pdfWrapLines(const QString &text, const QFontMetricsF &metrics, double width) {
    QStringList lines;
    QString line;
    const auto fits = [&](const QString &candidate) {
        return metrics.horizontalAdvance(candidate) <= width + 0.01;
    };
    // A word too long for any line is cut where the line ends, never mid surrogate pair.
    const auto breakWord = [&](QString word) {
        while (!word.isEmpty() && !fits(word)) {
            qsizetype cut = 1;
            while (cut < word.size() && fits(word.left(cut + 1))) ++cut;
            if (cut < word.size() && word[cut].isLowSurrogate()) ++cut;
            lines.append(word.left(cut));
            word = word.mid(cut);
        }
        return word;
    };
    const QStringList words = text.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        if (i == 0) {
            line = word;
        } else if (fits(line + u' ' + word)) {
            line += u' ' + word;
            continue;
        } else {
            // Blanks at the end of a line are not carried to the next one.
            while (line.endsWith(u' ')) line.chop(1);
            lines.append(line);
            line = word;
        }
        if (!fits(line)) line = breakWord(line);
    }
    lines.append(line);
    return lines;
}

PdfFontSet loadPdfFontSet(const PdfFontSources &sources) {
    FontMemory &memory = fontMemory();
    QMutexLocker lock(&memory.mutex);
    if (memory.cachedEmbedded && memory.cachedSources.regular == sources.regular &&
        memory.cachedSources.bold == sources.bold) {
        memory.active = memory.cachedEmbedded;
        return *memory.active;
    }
    QString error;
    const QString regular = registerFont(sources.regular, &error);
    const QString bold = regular.isEmpty() ? QString() : registerFont(sources.bold, &error);
    if (!regular.isEmpty() && !bold.isEmpty()) {
        memory.cachedEmbedded = PdfFontSet{regular, bold, true};
        memory.cachedSources = sources;
        memory.active = memory.cachedEmbedded;
        return *memory.active;
    }
    qDebug().noquote() << QStringLiteral("PDF: fonte embarcada indisponível (") + error +
                              QStringLiteral("); usando a Helvetica.");
    memory.active = PdfFontSet{QStringLiteral("Helvetica"), QStringLiteral("Helvetica"), false};
    return *memory.active;
}

std::optional<PdfFontSet> activePdfFontSet() {
    FontMemory &memory = fontMemory();
    QMutexLocker lock(&memory.mutex);
    return memory.active;
}

QString pdfText(const QString &text) {
    const std::optional<PdfFontSet> active = activePdfFontSet();
    if (!active || active->embedded) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out += transliterated(cp);
    }
    return out;
}

QStringList pdfRow(const QStringList &cells) {
    const std::optional<PdfFontSet> active = activePdfFontSet();
    if (!active || active->embedded) return cells;
    QStringList out;
    out.reserve(cells.size());
    for (const QString &c : cells) out.append(pdfText(c));
    return out;
}

QString pdfFileName(const QString &name) {
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString cleaned;
    cleaned.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // C0 and C1 controls, DEL and the line and paragraph separators never belong in a
        // file name; the reserved characters would change the folder or be refused.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
        cleaned += (control || reserved.contains(c)) ? QChar(u' ') : c;
    }
    QStringList words = cleaned.simplified().split(u' ', Qt::SkipEmptyParts);
    QString joined = words.join(u'_');
    if (joined.size() > kPdfFileNameMaxLength) {
        qsizetype cut = kPdfFileNameMaxLength;
        if (joined[cut - 1].isHighSurrogate()) --cut;
        joined = joined.left(cut);
        while (joined.endsWith(u'_')) joined.chop(1);
    }
    // A name of dots alone would read as the folder itself or its parent.
    if (joined.isEmpty() || QString(joined).remove(u'.').isEmpty())
        return QStringLiteral("documento");
    return joined;
}

QString pdfSavedNotOpenedMessage(const QString &path) {
    const QFileInfo file(path);
    return QStringLiteral("O PDF foi salvo, mas este aparelho não conseguiu abri-lo. Ele está na "
                          "pasta ") +
           QDir::toNativeSeparators(file.absolutePath()) + QStringLiteral(", com o nome ") +
           file.fileName() + u'.';
}

std::optional<QImage> loadPdfCover(const QString &name) {
    // The covers are drawn, not shipped: a dark court under a diagonal light.
    const bool team = name == u"cover-pdf-team-dark.jpg";
    const bool player = name == u"cover-pdf-player-dark.jpg";
    if (!team && !player) {
        qDebug().noquote() << QStringLiteral("PDF: capa ") + name +
                                  QStringLiteral(" indisponível: arquivo desconhecido");
        return std::nullopt;
    }
    QImage image(1190, 1684, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, image.width(), image.height());
    bg.setColorAt(0, team ? QColor(0x1C, 0x2A, 0x44) : QColor(0x2A, 0x1C, 0x3A));
    bg.setColorAt(1, kDark);
    p.fillRect(image.rect(), bg);
    QPen line(QColor(255, 255, 255, 38), 6);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    const double w = image.width(), h = image.height();
    p.drawLine(QPointF(0, h * 0.5), QPointF(w, h * 0.5));
    p.drawEllipse(QPointF(w / 2, h * 0.5), w * 0.16, w * 0.16);
    p.drawRect(QRectF(w * 0.3, 0, w * 0.4, h * 0.2));
    p.drawArc(QRectF(w * 0.1, -h * 0.15, w * 0.8, h * 0.55), 180 * 16, 180 * 16);
    QLinearGradient glow(0, h, w, 0);
    glow.setColorAt(0, QColor(0, 0, 0, 150));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    p.end();
    return image;
}

QString pdfFixed(double value, int decimals) { return fixed(value, decimals); }
QString pdfOneDecimal(double value) { return fixed(value, 1); }

QString pdfDate(const DateTime &date) {
    return date.toQDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}
QString pdfShortDate(const DateTime &date) {
    return date.toQDateTime().date().toString(QStringLiteral("dd/MM/yy"));
}
QString pdfToday() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

QString pdfStatCode(StatKey key) { return statsGlossary(key).code; }

QList<StatKey> orderedStatKeys(const QList<StatKey> &metrics) {
    QList<StatKey> keys = metrics;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

PdfDocument::PdfDocument(const PdfFontSet &fonts, const QString &title)
    : m_fonts(fonts), m_buffer(std::make_unique<QBuffer>()) {
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    m_writer->setResolution(72); // one device unit is one point
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Tessaly"));
    m_painter = std::make_unique<QPainter>(m_writer.get());
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
}

PdfDocument::~PdfDocument() = default;

QPainter &PdfDocument::painter() { return *m_painter; }

void PdfDocument::startPage(double margin, std::function<void(PdfDocument &)> header) {
    if (m_pageUsed) m_writer->newPage();
    m_pageUsed = true;
    m_margin = margin;
    m_y = margin;
    m_header = std::move(header);
    if (m_header) m_header(*this);
    m_pageTop = m_y;
}

void PdfDocument::newPageOfFlow() {
    m_writer->newPage();
    m_y = m_margin;
    if (m_header) m_header(*this);
    m_pageTop = m_y;
}

void PdfDocument::ensureSpace(double height) {
    // A block taller than a whole page starts where it is: a fresh page would not hold it
    // either.
    if (m_y + height > bottom() + 0.01 && m_y > m_pageTop + 0.01) newPageOfFlow();
}

void PdfDocument::heading(const QString &text, const QFont &font, const QColor &color,
                          double spaceAbove, double spaceBelow) {
    const QFontMetricsF m(font, m_writer.get());
    m_pending.append(
        {pdfWrapLines(pdfText(text), m, width()), font, color, spaceAbove, spaceBelow, m.height()});
}

double PdfDocument::PendingHeading::height() const {
    return spaceAbove + double(lines.size()) * lineHeight + spaceBelow;
}

void PdfDocument::placeBlock(double firstChunk) {
    double total = firstChunk;
    for (const PendingHeading &h : m_pending) total += h.height();
    ensureSpace(total);
    const QList<PendingHeading> pending = std::exchange(m_pending, {});
    for (const PendingHeading &h : pending) {
        m_y += h.spaceAbove;
        m_painter->setFont(h.font);
        m_painter->setPen(h.color);
        for (const QString &line : h.lines) {
            m_painter->drawText(QRectF(left(), m_y, width(), h.lineHeight),
                                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
            m_y += h.lineHeight;
        }
        m_y += h.spaceBelow;
    }
}

void PdfDocument::coverPage(const QImage &cover, const QString &subtitle, const QString &title,
                            bool leftHalf) {
    if (m_pageUsed) m_writer->newPage();
    m_pageUsed = true;
    QPainter &p = *m_painter;
    const QRectF page(0, 0, kPageWidth, kPageHeight);
    // Scaled to cover the page, centred and cropped.
    const double scale = std::max(page.width() / cover.width(), page.height() / cover.height());
    const QSizeF drawn(cover.width() * scale, cover.height() * scale);
    p.save();
    p.setClipRect(page);
    p.drawImage(
        QRectF(QPointF((page.width() - drawn.width()) / 2, (page.height() - drawn.height()) / 2),
               drawn),
        cover);
    p.restore();

    const double boxWidth = leftHalf ? 240 : 380;
    const QFont titleFont = m_fonts.bold(34);
    const QFont subFont = m_fonts.regular(14);
    const QFontMetricsF tm(titleFont, m_writer.get()), sm(subFont, m_writer.get());
    const QStringList titleLines = pdfWrapLines(pdfText(title), tm, boxWidth);
    const QStringList subLines = pdfWrapLines(pdfText(subtitle), sm, boxWidth);
    const double subLine = sm.height() + 3;
    const double blockHeight =
        double(titleLines.size()) * tm.height() + 8 + double(subLines.size()) * subLine - 3;
    const double top = leftHalf ? (kPageHeight - blockHeight) / 2 : kPageHeight - 48 - blockHeight;
    double y = top;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    for (const QString &line : titleLines) {
        p.drawText(QRectF(48, y, boxWidth, tm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        y += tm.height();
    }
    y += 8;
    p.setFont(subFont);
    p.setPen(kCoverSub);
    for (const QString &line : subLines) {
        p.drawText(QRectF(48, y, boxWidth, sm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        y += subLine;
    }
}

void PdfDocument::pageHeader(const QString &title, const QString &subtitle, const QString &info) {
    QPainter &p = *m_painter;
    const QFont tf = m_fonts.bold(18), sf = m_fonts.regular(10), inf = m_fonts.regular(8);
    const QFontMetricsF tm(tf, m_writer.get()), sm(sf, m_writer.get()), im(inf, m_writer.get());
    const double pad = 16;
    const double w = width() - 2 * pad;
    const QStringList titleLines = pdfWrapLines(pdfText(title), tm, w);
    const QStringList subLines = pdfWrapLines(pdfText(subtitle), sm, w);
    const QStringList infoLines = pdfWrapLines(pdfText(info), im, w);
    const double height = pad + double(titleLines.size()) * tm.height() + 4 +
                          double(subLines.size()) * sm.height() + 6 +
                          double(infoLines.size()) * im.height() + pad;
    placeBlock(height);
    QPainterPath band;
    band.addRoundedRect(QRectF(left(), m_y, width(), height), 8, 8);
    p.fillPath(band, m_ink);
    double y = m_y + pad;
    const double x = left() + pad;
    const auto lines = [&](const QStringList &texts, const QFont &font, const QFontMetricsF &m,
                           const QColor &color) {
        p.setFont(font);
        p.setPen(color);
        for (const QString &line : texts) {
            p.drawText(QRectF(x, y, w, m.height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
            y += m.height();
        }
    };
    lines(titleLines, tf, tm, Qt::white);
    y += 4;
    lines(subLines, sf, sm, m_subInk);
    y += 6;
    lines(infoLines, inf, im, QColor(0xBD, 0xBD, 0xBD));
    m_y += height;
}

void PdfDocument::subPageHeader(const QString &leftText, const QString &rightText) {
    QPainter &p = *m_painter;
    const QFont lf = m_fonts.bold(11), rf = m_fonts.regular(8);
    const QFontMetricsF lm(lf, m_writer.get());
    const QString right = pdfText(rightText);
    const double rightWidth = QFontMetricsF(rf, m_writer.get()).horizontalAdvance(right) + 2;
    const double leftWidth = width() - rightWidth - 12;
    const QStringList leftLines = pdfWrapLines(pdfText(leftText), lm, leftWidth);
    const double height = double(leftLines.size()) * lm.height() + 6;
    p.setFont(rf);
    p.setPen(QColor(0x9E, 0x9E, 0x9E));
    p.drawText(QRectF(left() + width() - rightWidth, m_y, rightWidth, height),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, right);
    p.setFont(lf);
    p.setPen(m_ink);
    double y = m_y + 3;
    for (const QString &line : leftLines) {
        p.drawText(QRectF(left(), y, leftWidth, lm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        y += lm.height();
    }
    m_y += height + 3;
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
    p.drawLine(QPointF(left(), m_y), QPointF(left() + width(), m_y));
    m_y += 0.5;
}

void PdfDocument::sectionTitle(const QString &text) {
    heading(text, m_fonts.bold(12), m_ink, 16, 6);
}

void PdfDocument::body(const QString &text) {
    paragraph(text, m_fonts.regular(9.5), QColor(0x61, 0x61, 0x61), 3, 4);
}

void PdfDocument::paragraph(const QString &text, const QFont &font, const QColor &color,
                            double lineSpacing, double spaceBelow) {
    const QFontMetricsF m(font, m_writer.get());
    const QStringList lines = pdfWrapLines(pdfText(text), m, width());
    const double lineHeight = m.height();
    // A heading above keeps at least two lines of its paragraph.
    placeBlock(lines.size() > 1 ? 2 * lineHeight + lineSpacing : lineHeight);
    for (const QString &line : lines) {
        ensureSpace(lineHeight);
        m_painter->setFont(font);
        m_painter->setPen(color);
        m_painter->drawText(QRectF(left(), m_y, width(), lineHeight),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        m_y += lineHeight + lineSpacing;
    }
    m_y += spaceBelow - (lines.isEmpty() ? 0 : lineSpacing);
}

namespace {

constexpr double kCellPadX = 4, kCellPadY = 3;
// A table never starts with fewer rows than this under its header, nor leaves fewer than this
// for its last page.
constexpr qsizetype kKeptRows = 3;

double sumOf(const QList<double> &values) {
    double total = 0;
    for (double v : values) total += v;
    return total;
}

// Widths for columns whose content wants `natural` and can wrap down to `minimum` (their
// longest word). Room to spare goes to the flexible columns (or to all, by their width); a
// shortfall is taken from the widest texts first. None when even the longest words do not fit.
std::optional<QList<double>> fitWidths(const QList<double> &natural, const QList<double> &minimum,
                                       const QList<double> &flex, double available) {
    if (natural.isEmpty() || sumOf(minimum) > available + 0.01) return std::nullopt;
    QList<double> widths = natural;
    const double naturalTotal = sumOf(natural);
    if (naturalTotal <= available) {
        const double extra = available - naturalTotal;
        const double flexTotal = sumOf(flex);
        for (qsizetype c = 0; c < widths.size(); ++c)
            widths[c] +=
                flexTotal > 0 ? extra * flex[c] / flexTotal : extra * natural[c] / naturalTotal;
        return widths;
    }
    double low = 0, high = *std::max_element(natural.begin(), natural.end());
    const auto squeezed = [&](double cap, qsizetype c) {
        return std::max(minimum[c], std::min(natural[c], cap));
    };
    for (int step = 0; step < 40; ++step) {
        const double cap = (low + high) / 2;
        double total = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) total += squeezed(cap, c);
        (total > available ? high : low) = cap;
    }
    for (qsizetype c = 0; c < widths.size(); ++c) widths[c] = squeezed(low, c);
    const double scale = available / sumOf(widths);
    for (double &w : widths) w *= scale;
    return widths;
}

} // namespace

struct PdfDocument::TableLayout {
    QFont headerFont, bodyFont, highlightFont, footerFont;
    QFontMetricsF headerMetrics, bodyMetrics, highlightMetrics, footerMetrics;
    QStringList header;
    QList<QStringList> rows;
    std::optional<QStringList> footer;
    QList<double> natural, minimum, flex;
};

void PdfDocument::table(const PdfTable &t) {
    const qsizetype columns = t.header.size();
    if (columns == 0) return;
    const QFont headerFont = m_fonts.bold(t.headerFontSize);
    const QFont bodyFont = t.boldBody ? m_fonts.bold(t.fontSize) : m_fonts.regular(t.fontSize);
    const QFont boldFont = m_fonts.bold(t.fontSize);
    TableLayout layout{headerFont,
                       bodyFont,
                       boldFont,
                       boldFont,
                       QFontMetricsF(headerFont, m_writer.get()),
                       QFontMetricsF(bodyFont, m_writer.get()),
                       QFontMetricsF(boldFont, m_writer.get()),
                       QFontMetricsF(boldFont, m_writer.get()),
                       pdfRow(t.header),
                       {},
                       std::nullopt,
                       QList<double>(columns, 0.0),
                       QList<double>(columns, 0.0),
                       QList<double>(columns, 0.0)};
    layout.rows.reserve(t.rows.size());
    for (const QStringList &r : t.rows) layout.rows.append(pdfRow(r));
    if (t.footer) layout.footer = pdfRow(*t.footer);
    for (qsizetype c = 0; c < columns && c < t.flex.size(); ++c) layout.flex[c] = t.flex[c];

    // Every text measured in the face it is drawn in: the whole text, and its longest word,
    // the narrowest the column can wrap it to.
    const auto measure = [&](const QStringList &cells, const QFontMetricsF &m) {
        for (qsizetype c = 0; c < columns && c < cells.size(); ++c) {
            layout.natural[c] =
                std::max(layout.natural[c], m.horizontalAdvance(cells[c]) + 2 * kCellPadX);
            for (const QString &word : cells[c].split(u' ', Qt::SkipEmptyParts))
                layout.minimum[c] =
                    std::max(layout.minimum[c], m.horizontalAdvance(word) + 2 * kCellPadX);
        }
    };
    measure(layout.header, layout.headerMetrics);
    for (qsizetype i = 0; i < layout.rows.size(); ++i)
        measure(layout.rows[i],
                t.highlightedRows.contains(int(i)) ? layout.highlightMetrics : layout.bodyMetrics);
    if (layout.footer) measure(*layout.footer, layout.footerMetrics);

    const auto pick = [](const QList<double> &values, const QList<int> &cols) {
        QList<double> out;
        for (int c : cols) out.append(values[c]);
        return out;
    };
    const auto fitting = [&](const QList<int> &cols) {
        return fitWidths(pick(layout.natural, cols), pick(layout.minimum, cols),
                         pick(layout.flex, cols), width());
    };
    QList<int> all;
    for (int c = 0; c < int(columns); ++c) all.append(c);
    if (fitting(all)) {
        tableGroup(t, layout, all);
        return;
    }

    // Too many columns for one page width: groups of columns one under the other, each with
    // the columns that name its rows. The groups are made even, so none is left with one
    // column.
    const int keys = std::clamp(t.keyColumns, 0, int(columns) - 1);
    // The naming columns keep up to two fifths of the width, so long names wrap little.
    double keyMinimum = 0, keyNatural = 0;
    for (int c = 0; c < keys; ++c) {
        keyMinimum += layout.minimum[c];
        keyNatural += layout.natural[c];
    }
    const double keyWidth = std::max(keyMinimum, std::min(keyNatural, 0.4 * width()));
    QList<QList<int>> greedy{{}};
    double used = keyWidth;
    for (int c = keys; c < int(columns); ++c) {
        if (!greedy.last().isEmpty() && used + layout.natural[c] > width()) {
            greedy.append(QList<int>());
            used = keyWidth;
        }
        greedy.last().append(c);
        used += layout.natural[c];
    }
    const qsizetype spread = int(columns) - keys;
    const qsizetype per = (spread + greedy.size() - 1) / greedy.size();
    QList<QList<int>> even;
    for (int c = keys; c < int(columns); c += int(per)) {
        even.append(QList<int>());
        for (int k = c; k < std::min<int>(int(columns), c + int(per)); ++k) even.last().append(k);
    }
    const auto withKeys = [&](const QList<int> &group) {
        QList<int> cols;
        for (int c = 0; c < keys; ++c) cols.append(c);
        return cols + group;
    };
    bool evenFits = true;
    for (const QList<int> &group : even) evenFits = evenFits && fitting(withKeys(group));
    const QList<QList<int>> &groups = evenFits ? even : greedy;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0) m_y += 8;
        tableGroup(t, layout, withKeys(groups[g]));
    }
}

namespace {

// The widths of a group's columns across `available`.
QList<double> groupWidths(const QList<double> &natural, const QList<double> &minimum,
                          const QList<double> &flex, double available) {
    if (const auto fitted = fitWidths(natural, minimum, flex, available)) return *fitted;
    // Not even one word a column fits: the words themselves break, nothing is dropped.
    QList<double> widths;
    const double scale = available / sumOf(minimum);
    for (double m : minimum) widths.append(m * scale);
    return widths;
}

// One row of a table group, each of its cells broken into the lines its column holds.
struct PdfTableRow {
    QList<QStringList> lines; // per column of the group
    double height = 0;
    const QFont *font = nullptr;
    const QFontMetricsF *metrics = nullptr;
    std::optional<QColor> fill;
    QColor text = Qt::black;
    // A piece of a row too tall for a page: its cells are written from the top, so the text
    // reads on from the bottom of one page to the top of the next.
    bool piece = false;
};

double tableRowHeight(qsizetype lines, double lineHeight) {
    return double(std::max<qsizetype>(lines, 1)) * lineHeight + 2 * kCellPadY;
}

// The lines of `row` that fit in `room` (at least one), and the row's other lines.
std::pair<PdfTableRow, PdfTableRow> splitTableRow(const PdfTableRow &row, double room) {
    const double lineHeight = row.metrics->height();
    const auto kept =
        std::max<qsizetype>(1, qsizetype(std::floor((room - 2 * kCellPadY + 0.01) / lineHeight)));
    PdfTableRow head = row, tail = row;
    head.piece = tail.piece = true;
    qsizetype headMost = 0, tailMost = 0;
    for (qsizetype k = 0; k < row.lines.size(); ++k) {
        head.lines[k] = row.lines[k].mid(0, kept);
        tail.lines[k] = row.lines[k].mid(kept);
        headMost = std::max(headMost, head.lines[k].size());
        tailMost = std::max(tailMost, tail.lines[k].size());
    }
    head.height = tableRowHeight(headMost, lineHeight);
    tail.height = tableRowHeight(tailMost, lineHeight);
    return {head, tail};
}

PdfTableRow wrappedTableRow(const QStringList &cells, const QList<int> &columns,
                            const QList<double> &widths, const QFont &font, const QFontMetricsF &m,
                            const std::optional<QColor> &fill, const QColor &text) {
    PdfTableRow row{{}, 0, &font, &m, fill, text};
    qsizetype most = 1;
    for (qsizetype k = 0; k < columns.size(); ++k) {
        row.lines.append(pdfWrapLines(cells.value(columns[k]), m, widths[k] - 2 * kCellPadX + 0.5));
        most = std::max(most, row.lines.last().size());
    }
    row.height = tableRowHeight(most, m.height());
    return row;
}

} // namespace

void PdfDocument::tableGroup(const PdfTable &t, const TableLayout &layout,
                             const QList<int> &columns) {
    QList<double> natural, minimum, flex;
    for (int c : columns) {
        natural.append(layout.natural[c]);
        minimum.append(layout.minimum[c]);
        flex.append(layout.flex[c]);
    }
    const QList<double> widths = groupWidths(natural, minimum, flex, width());
    const auto makeRow = [&](const QStringList &cells, const QFont &font, const QFontMetricsF &m,
                             const std::optional<QColor> &fill, const QColor &text) {
        return wrappedTableRow(cells, columns, widths, font, m, fill, text);
    };
    const PdfTableRow header =
        makeRow(layout.header, layout.headerFont, layout.headerMetrics, t.headerFill, t.headerText);
    QList<PdfTableRow> body;
    body.reserve(layout.rows.size() + 1);
    for (qsizetype i = 0; i < layout.rows.size(); ++i) {
        if (t.highlightedRows.contains(int(i))) {
            body.append(makeRow(layout.rows[i], layout.highlightFont, layout.highlightMetrics,
                                QColor(0xE3, 0xF2, 0xFD), Qt::black));
            continue;
        }
        const bool shaded = t.shadeEvenRows && i % 2 == 1;
        body.append(makeRow(layout.rows[i], layout.bodyFont, layout.bodyMetrics,
                            shaded ? std::optional<QColor>(QColor(0xFA, 0xFA, 0xFA)) : std::nullopt,
                            Qt::black));
    }
    if (layout.footer)
        body.append(makeRow(*layout.footer, layout.footerFont, layout.footerMetrics,
                            QColor(0xF5, 0xF5, 0xF5), Qt::black));

    QPainter &p = *m_painter;
    const auto draw = [&](const PdfTableRow &row) {
        double x = left();
        p.setFont(*row.font);
        const double lineHeight = row.metrics->height();
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const int c = columns[k];
            const QRectF cell(x, m_y, widths[k], row.height);
            if (row.fill) p.fillRect(cell, *row.fill);
            p.setPen(QPen(t.grid, t.gridWidth));
            p.drawRect(cell);
            p.setPen(row.text);
            const bool fromLeft =
                c == t.leftAlignedColumn || (c >= 1 && c < t.leftAlignedColumnsUntil);
            const Qt::Alignment align = (fromLeft || !t.centred) ? Qt::AlignLeft : Qt::AlignHCenter;
            const QStringList &lines = row.lines[k];
            // Shorter cells sit in the middle of a row that another cell made taller.
            double y = row.piece ? m_y + kCellPadY
                                 : m_y + (row.height - double(lines.size()) * lineHeight) / 2;
            for (const QString &line : lines) {
                p.drawText(QRectF(x + kCellPadX, y, widths[k] - 2 * kCellPadX, lineHeight),
                           align | Qt::AlignVCenter | Qt::TextDontClip, line);
                y += lineHeight;
            }
            x += widths[k];
        }
        m_y += row.height;
    };

    // What a page of the flow holds under the table's header; a row taller than that is
    // drawn in pieces, page after page.
    const double pageRoom = bottom() - m_pageTop - header.height;
    const auto tooTall = [&](const PdfTableRow &row) { return row.height > pageRoom + 0.01; };
    const auto fewLines = [](const PdfTableRow &row) {
        return std::min(row.height, tableRowHeight(kKeptRows, row.metrics->height()));
    };
    // The heading above, the header row and the first rows (or a tall row's first lines)
    // stay together.
    const auto opening = [&](qsizetype rows) {
        double height = header.height;
        for (qsizetype i = 0; i < rows; ++i) {
            if (tooTall(body[i])) return height + fewLines(body[i]);
            height += body[i].height;
        }
        return height;
    };
    const qsizetype kept = std::min(kKeptRows, body.size());
    // A table too short to leave kKeptRows rows on each of two pages moves whole, when a
    // page can hold it.
    double first = opening(body.size() < 2 * kKeptRows ? body.size() : kept);
    if (first > pageRoom + header.height + 0.01) first = opening(kept);
    placeBlock(first);
    qsizetype next = 0;
    while (true) {
        draw(header);
        if (next >= body.size()) break;
        qsizetype fit = 0;
        double y = m_y;
        while (next + fit < body.size() && y + body[next + fit].height <= bottom() + 0.01)
            y += body[next + fit++].height;
        bool split = false;
        if (next + fit < body.size()) {
            const PdfTableRow &row = body[next + fit];
            const double left = bottom() - y;
            // A row no page holds starts here when a few of its lines fit, and goes on under
            // the header of the next page; nothing is drawn past the bottom margin.
            if (fit == 0 || (tooTall(row) && left + 0.01 >= fewLines(row))) {
                auto [head, tail] = splitTableRow(row, left);
                body[next + fit] = std::move(head);
                body.insert(next + fit + 1, std::move(tail));
                ++fit;
                split = true;
            }
        }
        // No page keeps fewer than kKeptRows rows when the rows allow it: a short tail takes
        // rows from this page, as long as this page keeps kKeptRows itself (a page that goes
        // on with the end of a tall row is short of whole rows anyway).
        const qsizetype remaining = body.size() - next;
        const qsizetype keep = body[next].piece ? 1 : std::min(fit, kKeptRows);
        if (!split && remaining - fit > 0 && remaining - fit < kKeptRows)
            fit = std::max(remaining - kKeptRows, keep);
        for (qsizetype i = 0; i < fit; ++i) draw(body[next + i]);
        next += fit;
        if (next >= body.size()) break;
        newPageOfFlow();
    }
}

void PdfDocument::metricsTable(const QList<StatKey> &keys, const QMap<StatKey, QString> &values) {
    PdfTable t;
    QStringList row;
    for (StatKey k : keys) {
        t.header.append(pdfStatCode(k));
        row.append(values.value(k, QStringLiteral("-")));
    }
    if (keys.isEmpty()) return;
    t.rows = {row};
    t.fontSize = 9;
    t.boldBody = true;
    t.shadeEvenRows = false;
    table(t);
}

QByteArray PdfDocument::finish() {
    if (!m_pending.isEmpty()) placeBlock(0);
    if (!m_pageUsed) m_pageUsed = true; // an empty document still has its one page
    m_painter->end();
    m_buffer->close();
    return m_buffer->data();
}

} // namespace tessaly
