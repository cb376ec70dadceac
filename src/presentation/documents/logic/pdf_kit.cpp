/*
 * Builds PDF reports. It keeps a process-wide font cache with a Latin-1 fallback, text helpers
 * that wrap, transliterate and format values, and PdfDocument, which paints A4 pages through a
 * QPdfWriter into an in-memory buffer. loadPdfFontSet records the active set that pdfText and
 * pdfRow follow, so it has to run before text is prepared for drawing. A document flows down the
 * page with m_y as its cursor: headings wait in m_pending until the next block places them along
 * with its first part through placeBlock, and ensureSpace opens continuation pages that redraw the
 * current header callback. finish places any waiting headings, ends the painter and returns the
 * bytes.
 */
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
#include <QPicture>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tessaly {
namespace {

// kDark is where both cover gradients end, and kCoverSub is the colour of the cover's subtitle
// lines.
const QColor kDark(0x14, 0x1A, 0x24);
const QColor kCoverSub(0xB4, 0xBC, 0xCB);

// All three values are read and written only under the mutex. cachedEmbedded and cachedSources
// change only when both bundled fonts load. active changes on every load, the fallback included.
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

// Registers the file's bytes with the font database and returns the first family it declares. On
// an unreadable file, or one that yields no family, it returns an empty string and puts the path
// and the reason in error.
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
// 0x100 to 0x17F is 128 code points, plus the terminating null, so the table lines up index for
// index with cp - 0x100.
static_assert(sizeof(kLatinExtendedA) == 129);

// Code points up to 0xFF pass unchanged because the fallback font covers Latin-1. Dashes, minus
// and bullet become "-", single quotes and prime become "'", double quotes become '"', the
// ellipsis becomes "...", and narrow spaces become a space. Latin Extended-A is looked up in the
// table, and anything else, lone surrogates included, becomes "?".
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

// For example, -0.04 with one decimal formats as "-0.0". With '0' and '.' removed that leaves
// nothing, so the sign is dropped and "0.0" is returned, while "-0.1" keeps its sign.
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

// The tolerance of 0.01 keeps a line that measures exactly the width from being pushed over by
// rounding. Splitting on single spaces means the result always holds at least one line; empty text
// gives one empty line.
QStringList pdfWrapLines(const QString &text, const QFontMetricsF &metrics, double width) {
    QStringList lines;
    QString line;
    const auto fits = [&](const QString &candidate) {
        return metrics.horizontalAdvance(candidate) <= width + 0.01;
    };
    // A word too long for any line is cut where the line ends, never mid surrogate pair.
    const auto breakWord = [&](QString word) {
        // cut starts at 1, so every pass emits at least one character even when that character
        // alone is too wide, and the loop always ends.
        while (!word.isEmpty() && !fits(word)) {
            qsizetype cut = 1;
            while (cut < word.size() && fits(word.left(cut + 1))) ++cut;
            // Moving the cut past a low surrogate keeps a surrogate pair on one line, even if that
            // line then runs slightly past the width.
            if (cut < word.size() && word[cut].isLowSurrogate()) ++cut;
            lines.append(word.left(cut));
            word = word.mid(cut);
        }
        return word;
    };
    const QStringList words = text.split(u' ');
    // Only a line that has just been started with one word can be too wide, so breakWord runs only
    // after the first word or a line break. The whole fragment left over stays as the current
    // line.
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

// The lock covers the whole load, so two callers never register the same files at once.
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
    // Bold is tried only once regular has loaded. error then names whichever of the two failed
    // last.
    const QString bold = regular.isEmpty() ? QString() : registerFont(sources.bold, &error);
    if (!regular.isEmpty() && !bold.isEmpty()) {
        memory.cachedEmbedded = PdfFontSet{regular, bold, true};
        memory.cachedSources = sources;
        memory.active = memory.cachedEmbedded;
        return *memory.active;
    }
    qDebug().noquote() << QStringLiteral("PDF: fonte embarcada indisponível (") + error +
                              QStringLiteral("); usando a Helvetica.");
    // The fallback goes to active only, so the next call with the same sources reads the files
    // again.
    memory.active = PdfFontSet{QStringLiteral("Helvetica"), QStringLiteral("Helvetica"), false};
    return *memory.active;
}

std::optional<PdfFontSet> activePdfFontSet() {
    FontMemory &memory = fontMemory();
    QMutexLocker lock(&memory.mutex);
    return memory.active;
}

// Without an active set, or with the bundled fonts, the text is returned as is. On the fallback,
// each surrogate pair is joined into one code point first, so a character outside the BMP becomes
// a single "?" rather than two.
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

// Each cell goes through pdfText only on the fallback; otherwise the list is returned as given.
QStringList pdfRow(const QStringList &cells) {
    const std::optional<PdfFontSet> active = activePdfFontSet();
    if (!active || active->embedded) return cells;
    QStringList out;
    out.reserve(cells.size());
    for (const QString &c : cells) out.append(pdfText(c));
    return out;
}

// For example, "Time A/B: final" becomes "Time A B  final". simplified and the split then drop the
// empty runs, giving "Time_A_B_final".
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
        // When the 80th UTF-16 unit is a high surrogate, the cut moves back one, so a pair is
        // never split and the name can end up one unit shorter.
        if (joined[cut - 1].isHighSurrogate()) --cut;
        joined = joined.left(cut);
        while (joined.endsWith(u'_')) joined.chop(1);
    }
    // A name of dots alone would read as the folder itself or its parent.
    if (joined.isEmpty() || QString(joined).remove(u'.').isEmpty())
        return QStringLiteral("documento");
    return joined;
}

// The folder is shown with the platform's separators, then the bare file name.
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
    // The painter draws straight onto this image and is ended before the image is returned.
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
    // Angles are in sixteenths of a degree. Starting at 180 degrees and sweeping 180
    // counter-clockwise passes the 6 o'clock point, so this is the lower half of the ellipse,
    // reaching down to 40% of the height.
    p.drawArc(QRectF(w * 0.1, -h * 0.15, w * 0.8, h * 0.55), 180 * 16, 180 * 16);
    // From the bottom-left corner to the top-right, a translucent black fades to transparent over
    // the whole image.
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

// std::unique removes only adjacent duplicates, so the sort has to come first. For example, [b, a,
// b] sorts to [a, b, b] and ends as [a, b].
QList<StatKey> orderedStatKeys(const QList<StatKey> &metrics) {
    QList<StatKey> keys = metrics;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The buffer is opened before the writer is made on it, and the painter is made last, once the
// writer's resolution, page layout and metadata are set.
PdfDocument::PdfDocument(const PdfFontSet &fonts, const QString &title)
    : m_fonts(fonts), m_buffer(std::make_unique<QBuffer>()) {
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    m_writer->setResolution(72); // one device unit is one point
    // With zero margins, painter coordinates start at the paper's edge, and each block applies its
    // own margin through left() and m_margin.
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Tessaly"));
    m_painter = std::make_unique<QPainter>(m_writer.get());
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
}

// The members are destroyed in the reverse of their declaration order: the painter, then the
// writer, then the buffer. Each is therefore gone before the object it paints or writes into.
PdfDocument::~PdfDocument() = default;

// While laterPagesTop measures a header, this returns the throw-away painter, so a header callback
// has to draw through painter() and not keep a painter from earlier.
QPainter &PdfDocument::painter() { return *m_painter; }

void PdfDocument::startPage(double margin, std::function<void(PdfDocument &)> header) {
    // The writer opens the first page by itself, so a new page is needed only once a page has been
    // used.
    if (m_pageUsed) m_writer->newPage();
    m_pageUsed = true;
    m_margin = margin;
    m_y = margin;
    m_header = std::move(header);
    if (m_header) m_header(*this);
    // m_pageTop is set after the header has drawn, so movesOn counts the header's space as already
    // taken.
    m_pageTop = m_flowTop = m_y;
}

void PdfDocument::startBannerPage(double margin, std::function<void(PdfDocument &)> laterPages) {
    // startPage is called without a header, so the banner page gets none. The callback applies
    // only to pages the flow adds after it.
    startPage(margin);
    m_header = std::move(laterPages);
    m_flowTop = laterPagesTop();
}

double PdfDocument::laterPagesTop() {
    if (!m_header) return m_margin;
    // The header draws on a picture that is thrown away, so only its height is kept.
    QPicture scratch;
    // The real painter is swapped for one that paints on a QPicture, and the cursor is moved to
    // the margin. The header then runs as it would at the top of a new page, and the y it leaves
    // is its reach.
    std::unique_ptr<QPainter> page = std::exchange(m_painter, std::make_unique<QPainter>(&scratch));
    const double y = std::exchange(m_y, m_margin);
    m_header(*this);
    const double top = std::exchange(m_y, y);
    // The scratch painter is ended before the page painter comes back, and m_y is back where the
    // caller had it.
    m_painter->end();
    m_painter = std::move(page);
    return top;
}

// The header is drawn from the margin down, and the flow's content then starts below it.
void PdfDocument::newPageOfFlow() {
    m_writer->newPage();
    m_y = m_margin;
    if (m_header) m_header(*this);
    m_pageTop = m_y;
}

// For example, with the report margin, bottom() is 785.2. A block of 100 at m_y 700 moves on
// unless 700 is still the top of the page. That exception keeps an oversized block from opening
// blank page after blank page.
bool PdfDocument::movesOn(double height) const {
    // A block taller than a whole page starts where it is: a fresh page would not hold it
    // either.
    return m_y + height > bottom() + 0.01 && m_y > m_pageTop + 0.01;
}

// ensureSpace never draws the waiting headings; only placeBlock does that.
void PdfDocument::ensureSpace(double height) {
    if (movesOn(height)) newPageOfFlow();
}

void PdfDocument::heading(const QString &text, const QFont &font, const QColor &color,
                          double spaceAbove, double spaceBelow) {
    // Metrics are taken against the writer, at 72 dpi, so heights come out in points.
    const QFontMetricsF m(font, m_writer.get());
    // The heading is wrapped and measured now but only stored; it is drawn when the next block
    // calls placeBlock.
    m_pending.append(
        {pdfWrapLines(pdfText(text), m, width()), font, color, spaceAbove, spaceBelow, m.height()});
}

double PdfDocument::PendingHeading::height() const {
    return spaceAbove + double(lines.size()) * lineHeight + spaceBelow;
}

double PdfDocument::headingsHeight() const {
    double height = 0;
    for (const PendingHeading &h : m_pending) height += h.height();
    return height;
}

void PdfDocument::placeBlock(double firstChunk) {
    // The headings and the first part of the block have to fit together, so a heading never ends a
    // page alone.
    ensureSpace(firstChunk + headingsHeight());
    // The list is emptied before drawing. Headings are drawn one under the other with no page
    // check of their own, since the space was checked above.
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
    // The cover does not touch m_margin, m_y or the header callback, so the next startPage sets
    // them.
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

    // A left-half cover text sits in a 240 wide box centred vertically. Otherwise it sits in a 380
    // wide box anchored 48 above the bottom, always 48 from the left.
    const double boxWidth = leftHalf ? 240 : 380;
    const QFont titleFont = m_fonts.bold(34);
    const QFont subFont = m_fonts.regular(14);
    const QFontMetricsF tm(titleFont, m_writer.get()), sm(subFont, m_writer.get());
    const QStringList titleLines = pdfWrapLines(pdfText(title), tm, boxWidth);
    const QStringList subLines = pdfWrapLines(pdfText(subtitle), sm, boxWidth);
    const double subLine = sm.height() + 3;
    // The 8 is the gap between title and subtitle. Each subtitle line takes its height plus 3, and
    // the last line's 3 is taken off.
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
    // The band's height is known before anything is drawn, so placeBlock can move it to a new page
    // together with any waiting headings.
    const double height = pad + double(titleLines.size()) * tm.height() + 4 +
                          double(subLines.size()) * sm.height() + 6 +
                          double(infoLines.size()) * im.height() + pad;
    placeBlock(height);
    QPainterPath band;
    // The band is drawn after placeBlock, because placing the headings moves m_y down.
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

// The right text is measured first with 2 points of slack, and the left text wraps in what remains
// after a 12-point gap.
void PdfDocument::subPageHeader(const QString &leftText, const QString &rightText) {
    QPainter &p = *m_painter;
    const QFont lf = m_fonts.bold(11), rf = m_fonts.regular(8);
    const QFontMetricsF lm(lf, m_writer.get());
    const QString right = pdfText(rightText);
    const double rightWidth = QFontMetricsF(rf, m_writer.get()).horizontalAdvance(right) + 2;
    const double leftWidth = width() - rightWidth - 12;
    const QStringList leftLines = pdfWrapLines(pdfText(leftText), lm, leftWidth);
    // For example, one left line of height h gives a block of h + 6. The left text starts 3 down,
    // and the rule sits at h + 9.
    const double height = double(leftLines.size()) * lm.height() + 6;
    p.setFont(rf);
    p.setPen(QColor(0x9E, 0x9E, 0x9E));
    // The right text is centred vertically over the left text's full height. The whole block is
    // drawn at the current m_y, without a space check.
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
    // The title only waits in m_pending and is drawn with the next block, 16 above and 6 below.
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
        // After the first lines, the paragraph can break between any two lines onto a continuation
        // page.
        ensureSpace(lineHeight);
        m_painter->setFont(font);
        m_painter->setPen(color);
        m_painter->drawText(QRectF(left(), m_y, width(), lineHeight),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        m_y += lineHeight + lineSpacing;
    }
    // spaceBelow replaces the spacing after the last line. For example, 3 lines of height 12 with
    // spacing 3 and 4 below advance m_y by 45 + 4 - 3 = 46.
    m_y += spaceBelow - (lines.isEmpty() ? 0 : lineSpacing);
}

QByteArray PdfDocument::finish() {
    // Headings still waiting at the end are drawn with no block after them, and may open a page of
    // their own.
    if (!m_pending.isEmpty()) placeBlock(0);
    if (!m_pageUsed) m_pageUsed = true; // an empty document still has its one page
    // The painter is ended before the buffer is read, so the PDF is complete in the buffer.
    m_painter->end();
    m_buffer->close();
    return m_buffer->data();
}

} // namespace tessaly
