#include "presentation/documents/logic/pdf_kit.h"

#include "presentation/reports/logic/report_stats.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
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

QFont PdfFontSet::regular(double pointSize) const {
    QFont f(regularFamily);
    f.setPointSizeF(pointSize);
    f.setWeight(QFont::Normal);
    return f;
}

QFont PdfFontSet::bold(double pointSize) const {
    QFont f(boldFamily);
    f.setPointSizeF(pointSize);
    f.setWeight(QFont::Bold);
    return f;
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

QString pdfOneDecimal(double value) { return fixed(value, 1); }

QString pdfPct(const QList<PlayerGameStats> &lines, StatKey key, int decimals) {
    if (lines.isEmpty()) return QStringLiteral("-");
    const std::optional<double> ratio = shootingPercentOf(lines, key);
    if (!ratio) return QStringLiteral("-");
    return fixed(*ratio * 100.0, decimals) + u'%';
}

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

std::optional<QStringList> avgFooterCells(const QList<StatKey> &keys,
                                          const QList<PlayerGameStats> &lines, qint64 games) {
    if (games == 0) return std::nullopt;
    QStringList cells{QString(), QStringLiteral("Média"), QString()};
    for (StatKey key : keys) {
        if (isPercentStat(key))
            cells.append(pdfPct(lines, key, 0));
        else
            cells.append(fixed(double(statSumOf(lines, key)) / double(games), 1));
    }
    return cells;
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
}

void PdfDocument::newPageOfFlow() {
    m_writer->newPage();
    m_y = m_margin;
    if (m_header) m_header(*this);
}

void PdfDocument::ensureSpace(double height) {
    if (m_y + height > bottom() + 0.01) newPageOfFlow();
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
    const QString t = pdfText(title), s = pdfText(subtitle);
    const QRectF titleBounds = QFontMetricsF(titleFont, m_writer.get())
                                   .boundingRect(QRectF(0, 0, boxWidth, 1e6), Qt::TextWordWrap, t);
    const QRectF subBounds = QFontMetricsF(subFont, m_writer.get())
                                 .boundingRect(QRectF(0, 0, boxWidth, 1e6), Qt::TextWordWrap, s);
    const double blockHeight = titleBounds.height() + 8 + subBounds.height();
    const double top = leftHalf ? (kPageHeight - blockHeight) / 2 : kPageHeight - 48 - blockHeight;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(48, top, boxWidth, titleBounds.height()), Qt::TextWordWrap, t);
    p.setFont(subFont);
    p.setPen(kCoverSub);
    p.drawText(QRectF(48, top + titleBounds.height() + 8, boxWidth, subBounds.height()),
               Qt::TextWordWrap, s);
}

void PdfDocument::pageHeader(const QString &title, const QString &subtitle, const QString &info) {
    QPainter &p = *m_painter;
    const QFont tf = m_fonts.bold(18), sf = m_fonts.regular(10), inf = m_fonts.regular(8);
    const QFontMetricsF tm(tf, m_writer.get()), sm(sf, m_writer.get()), im(inf, m_writer.get());
    const double pad = 16;
    const double height = pad + tm.height() + 4 + sm.height() + 6 + im.height() + pad;
    QPainterPath band;
    band.addRoundedRect(QRectF(left(), m_y, width(), height), 8, 8);
    p.fillPath(band, m_ink);
    double y = m_y + pad;
    const double x = left() + pad, w = width() - 2 * pad;
    p.setFont(tf);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, y, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(pdfText(title), Qt::ElideRight, w));
    y += tm.height() + 4;
    p.setFont(sf);
    p.setPen(m_subInk);
    p.drawText(QRectF(x, y, w, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(pdfText(subtitle), Qt::ElideRight, w));
    y += sm.height() + 6;
    p.setFont(inf);
    p.setPen(QColor(0xBD, 0xBD, 0xBD));
    p.drawText(QRectF(x, y, w, im.height()), Qt::AlignLeft | Qt::AlignVCenter,
               im.elidedText(pdfText(info), Qt::ElideRight, w));
    m_y += height;
}

void PdfDocument::subPageHeader(const QString &leftText, const QString &rightText) {
    QPainter &p = *m_painter;
    const QFont lf = m_fonts.bold(11), rf = m_fonts.regular(8);
    const QFontMetricsF lm(lf, m_writer.get());
    const double height = lm.height() + 6;
    p.setFont(rf);
    p.setPen(QColor(0x9E, 0x9E, 0x9E));
    const QString right = pdfText(rightText);
    const double rightWidth = QFontMetricsF(rf, m_writer.get()).horizontalAdvance(right) + 2;
    p.drawText(QRectF(left() + width() - rightWidth, m_y, rightWidth, height),
               Qt::AlignRight | Qt::AlignVCenter, right);
    p.setFont(lf);
    p.setPen(m_ink);
    const double leftWidth = width() - rightWidth - 12;
    p.drawText(QRectF(left(), m_y, leftWidth, height), Qt::AlignLeft | Qt::AlignVCenter,
               lm.elidedText(pdfText(leftText), Qt::ElideRight, leftWidth));
    m_y += height + 3;
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
    p.drawLine(QPointF(left(), m_y), QPointF(left() + width(), m_y));
    m_y += 0.5;
}

void PdfDocument::sectionTitle(const QString &text) {
    const QFont f = m_fonts.bold(12);
    const QFontMetricsF m(f, m_writer.get());
    // A title never ends a page alone: keep room for it and a table row or two.
    ensureSpace(16 + m.height() + 6 + 40);
    m_y += 16;
    m_painter->setFont(f);
    m_painter->setPen(m_ink);
    m_painter->drawText(QRectF(left(), m_y, width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        m.elidedText(pdfText(text), Qt::ElideRight, width()));
    m_y += m.height() + 6;
}

void PdfDocument::body(const QString &text) {
    paragraph(text, m_fonts.regular(9.5), QColor(0x61, 0x61, 0x61), 3, 4);
}

void PdfDocument::paragraph(const QString &text, const QFont &font, const QColor &color,
                            double lineSpacing, double spaceBelow) {
    QTextLayout layout(pdfText(text), font, m_writer.get());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    QList<QTextLine> lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        line.setPosition(QPointF(0, height));
        height += line.height() + lineSpacing;
        lines.append(line);
    }
    layout.endLayout();
    m_painter->setPen(color);
    for (const QTextLine &line : lines) {
        ensureSpace(line.height());
        line.draw(m_painter.get(), QPointF(left(), m_y - line.y()));
        m_y += line.height() + lineSpacing;
    }
    m_y += spaceBelow - (lines.isEmpty() ? 0 : lineSpacing);
}

void PdfDocument::table(const PdfTable &t) {
    QPainter &p = *m_painter;
    const QFont headerFont = m_fonts.bold(t.headerFontSize);
    const QFont bodyFont = t.boldBody ? m_fonts.bold(t.fontSize) : m_fonts.regular(t.fontSize);
    const QFont footerFont = m_fonts.bold(t.fontSize);
    const QFont highlightFont = m_fonts.bold(t.fontSize);
    const QFontMetricsF hlm(highlightFont, m_writer.get());
    const QFontMetricsF hm(headerFont, m_writer.get()), bm(bodyFont, m_writer.get()),
        fm(footerFont, m_writer.get());
    const QStringList header = pdfRow(t.header);
    QList<QStringList> rows;
    rows.reserve(t.rows.size());
    for (const QStringList &r : t.rows) rows.append(pdfRow(r));
    const std::optional<QStringList> footer =
        t.footer ? std::optional<QStringList>(pdfRow(*t.footer)) : std::nullopt;
    const qsizetype columns = header.size();
    if (columns == 0) return;

    // Natural widths, then the leftover (or the shortfall) shared out: flexible columns take
    // their share of what is left, the others follow their natural width.
    const double padX = 4, padY = 3;
    QList<double> natural(columns, 0.0);
    const auto measure = [&](const QStringList &cells, const QFontMetricsF &m) {
        for (qsizetype c = 0; c < columns && c < cells.size(); ++c)
            natural[c] = std::max(natural[c], m.horizontalAdvance(cells[c]) + 2 * padX);
    };
    measure(header, hm);
    for (const QStringList &r : rows) measure(r, bm);
    if (footer) measure(*footer, fm);
    QList<double> widths = natural;
    double flexTotal = 0, fixedTotal = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        const double f = c < t.flex.size() ? t.flex[c] : 0;
        if (f > 0)
            flexTotal += f;
        else
            fixedTotal += natural[c];
    }
    const double available = width();
    if (flexTotal > 0 && fixedTotal < available) {
        const double rest = available - fixedTotal;
        for (qsizetype c = 0; c < columns; ++c) {
            const double f = c < t.flex.size() ? t.flex[c] : 0;
            if (f > 0) widths[c] = std::max(natural[c] * 0.3, rest * f / flexTotal);
        }
    }
    double total = 0;
    for (double w : widths) total += w;
    // A table stretches across the content width like the page's other blocks.
    const double scale = available / total;
    for (double &w : widths) w *= scale;

    const auto rowHeight = [&](const QFontMetricsF &m) { return m.height() + 2 * padY; };
    const auto drawRow = [&](const QStringList &cells, const QFont &font, const QFontMetricsF &m,
                             const std::optional<QColor> &fill, const QColor &textColor) {
        const double h = rowHeight(m);
        double x = left();
        p.setFont(font);
        for (qsizetype c = 0; c < columns; ++c) {
            const QRectF cell(x, m_y, widths[c], h);
            if (fill) p.fillRect(cell, *fill);
            p.setPen(QPen(t.grid, t.gridWidth));
            p.drawRect(cell);
            p.setPen(textColor);
            const QString text = c < cells.size() ? cells[c] : QString();
            const QRectF inner = cell.adjusted(padX, 0, -padX, 0);
            const bool fromLeft =
                c == t.leftAlignedColumn || (c >= 1 && c < t.leftAlignedColumnsUntil);
            const Qt::Alignment align =
                (fromLeft || !t.centred) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
            p.drawText(inner, align, m.elidedText(text, Qt::ElideRight, inner.width() + 0.5));
            x += widths[c];
        }
        m_y += h;
    };
    const auto drawHeader = [&] { drawRow(header, headerFont, hm, t.headerFill, t.headerText); };
    ensureSpace(rowHeight(hm) + rowHeight(bm));
    drawHeader();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (m_y + rowHeight(bm) > bottom() + 0.01) {
            newPageOfFlow();
            drawHeader();
        }
        const bool shaded = t.shadeEvenRows && i % 2 == 1;
        if (t.highlightedRows.contains(int(i))) {
            drawRow(rows[i], highlightFont, hlm, QColor(0xE3, 0xF2, 0xFD), Qt::black);
            continue;
        }
        drawRow(rows[i], bodyFont, bm,
                shaded ? std::optional<QColor>(QColor(0xFA, 0xFA, 0xFA)) : std::nullopt, Qt::black);
    }
    if (footer) {
        if (m_y + rowHeight(fm) > bottom() + 0.01) {
            newPageOfFlow();
            drawHeader();
        }
        drawRow(*footer, footerFont, fm, QColor(0xF5, 0xF5, 0xF5), Qt::black);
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
    if (!m_pageUsed) m_pageUsed = true; // an empty document still has its one page
    m_painter->end();
    m_buffer->close();
    return m_buffer->data();
}

} // namespace tessaly
