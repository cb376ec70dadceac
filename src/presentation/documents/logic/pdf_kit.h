#pragma once

#include "core/help/stats_glossary.h"
#include "domain/models.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFontMetricsF;
class QPainter;
class QPdfWriter;
class QBuffer;

namespace tessaly {

// The two fonts of a document. `embedded` is false on the fallback to the system's
// Helvetica substitute, when the bundled fonts cannot be read; pdfText then keeps the text
// to Latin-1.
struct PdfFontSet {
    QString regularFamily;
    QString boldFamily;
    bool embedded = false;

    QFont regular(double pointSize) const;
    QFont bold(double pointSize) const;
};

struct PdfFontSources {
    QString regular = QStringLiteral(":/fonts/Archivo_400Regular.ttf");
    QString bold = QStringLiteral(":/fonts/Archivo_700Bold.ttf");
};

// Reads the fonts once per process (per pair of files); on failure falls back, uncached, so
// the next call tries again. Needs a Gui application; call it on the UI thread.
PdfFontSet loadPdfFontSet(const PdfFontSources &sources = {});
// The set loaded last, if any: pdfText follows it.
std::optional<PdfFontSet> activePdfFontSet();

// Text as the active fonts can draw it: unchanged with the bundled fonts, transliterated to
// Latin-1 (or "?") on the fallback.
QString pdfText(const QString &text);
QStringList pdfRow(const QStringList &cells);

// A name safe inside a file name: no path separators, reserved or control characters,
// blanks joined by "_", at most kPdfFileNameMaxLength characters; "documento" when nothing
// is left. Accents and case stay.
inline constexpr int kPdfFileNameMaxLength = 80;
QString pdfFileName(const QString &name);

// What the reader is told when a document was saved but nothing on the machine opened it:
// where it is, folder and name.
QString pdfSavedNotOpenedMessage(const QString &path);
// A message that names a folder and a file needs longer than a plain outcome to be read.
inline constexpr int kPdfSavedToastMs = 8000;

// The generated cover art of a document, by the cover's file name; none for an unknown one.
std::optional<QImage> loadPdfCover(const QString &name);

// The value with as many decimals as asked, a point as the separator.
QString pdfFixed(double value, int decimals);
QString pdfOneDecimal(double value);
QString pdfDate(const DateTime &date);      // dd/MM/yyyy
QString pdfShortDate(const DateTime &date); // dd/MM/yy
QString pdfToday();

// The glossary code, the label of a metric column.
QString pdfStatCode(StatKey key);
// The keys in StatKey order, each once.
QList<StatKey> orderedStatKeys(const QList<StatKey> &metrics);

// The text cut into lines no wider than `width`, at spaces only; a word wider than the whole
// line is the one thing broken inside, so nothing is ever left out.
QStringList pdfWrapLines(const QString &text, const QFontMetricsF &metrics, double width);

// A table of texts. Columns take their content's width, measured in the face each row is drawn
// in, and fill the content width; a text that does not fit its column wraps onto more lines of
// its row. When the columns cannot fit side by side even wrapped, they are split into groups
// drawn one under the other, each repeating the first `keyColumns` columns. The header row
// repeats on every page, when every page it opens holds three rows under it (all, when the table
// has fewer), below its heading on the table's first; a taller one is drawn once and cut over
// pages like a tall row instead. A row taller than a
// page goes on under it on the next, and no page keeps fewer than three rows of a table that has
// more, when the rows' heights allow it: the page where a tall row ends holds two rows after it,
// its last lines going on to the next page with them when they would not fit. The note, when
// there is one, is printed under the last group on the page of its last rows; when the last row
// is alone on its page, its last lines go on with the note. Nothing is drawn past the bottom
// margin, unless one line is taller than the page.
struct PdfTable {
    QStringList header;
    QList<QStringList> rows;
    std::optional<QStringList> footer;
    double fontSize = 8;
    double headerFontSize = 8;
    bool boldBody = false;
    bool shadeEvenRows = true;
    QList<double> flex; // per column: 0 = natural width, >0 = a share of what is left
    int keyColumns = 0; // the leading columns that name a row, repeated in every column group
    QColor headerFill = QColor(0x14, 0x1A, 0x24);
    QColor headerText = Qt::white;
    QColor grid = QColor(0xE0, 0xE0, 0xE0);
    double gridWidth = 0.3;
    bool centred = true;
    int leftAlignedColumn = -1; // a column written from the left (names)
    // Columns 1 up to this one (excluded) are also written from the left.
    int leftAlignedColumnsUntil = 0;
    // Rows drawn bold on a light blue fill (the reader's own teams).
    QSet<int> highlightedRows;
    // A small line under the table, such as the legend of a mark in its rows.
    QString note;
    double noteFontSize = 7;
    QColor noteColor = QColor(0x9E, 0x9E, 0x9E);

    static PdfTable withHeader(QStringList header, QList<QStringList> rows = {}) {
        PdfTable t;
        t.header = std::move(header);
        t.rows = std::move(rows);
        return t;
    }
};

// Pages drawn with QPainter on a QPdfWriter, in points (A4, 595.28 x 841.89).
class PdfDocument final {
public:
    static constexpr double kPageWidth = 595.28;
    static constexpr double kPageHeight = 841.89;
    static constexpr double kReportMargin = 56.69; // 2 cm

    PdfDocument(const PdfFontSet &fonts, const QString &title);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    const PdfFontSet &fonts() const { return m_fonts; }
    QPainter &painter();

    // A page with the given margins; `header` is drawn at its top and again on every page
    // that a flow adds after it, until the next startPage.
    void startPage(double margin, std::function<void(PdfDocument &)> header = {});
    // A page with the given margins that opens with blocks of its own (a banner), where
    // `laterPages` is drawn only at the top of every page the flow adds after it: what a reader
    // of a later page needs to know whose figures go on there.
    void startBannerPage(double margin, std::function<void(PdfDocument &)> laterPages);
    void coverPage(const QImage &cover, const QString &subtitle, const QString &title,
                   bool leftHalf);

    double left() const { return m_margin; }
    double width() const { return kPageWidth - 2 * m_margin; }
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }
    double bottom() const { return kPageHeight - m_margin; }
    void gap(double points) { m_y += points; }
    // Starts a continuation page of the flow when less than `height` is left.
    void ensureSpace(double height);
    // A heading kept with what follows it: drawn by the next block, on the page where that
    // block's first lines or rows fit.
    void heading(const QString &text, const QFont &font, const QColor &color, double spaceAbove,
                 double spaceBelow);

    // The colour of the header band, the sub-page header's title and the section titles.
    void setInk(const QColor &ink) { m_ink = ink; }
    // The colour of the header band's second line.
    void setSubtitleInk(const QColor &ink) { m_subInk = ink; }

    // The shared blocks of the report documents.
    void pageHeader(const QString &title, const QString &subtitle, const QString &info);
    void subPageHeader(const QString &left, const QString &right);
    void sectionTitle(const QString &text);
    void body(const QString &text);
    void paragraph(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                   double spaceBelow);
    void table(const PdfTable &table);
    void metricsTable(const QList<StatKey> &keys, const QMap<StatKey, QString> &values);

    // Closes the document and returns its bytes.
    QByteArray finish();

private:
    struct PendingHeading {
        QStringList lines;
        QFont font;
        QColor color;
        double spaceAbove = 0;
        double spaceBelow = 0;
        double lineHeight = 0;
        double height() const;
    };
    struct TableLayout;

    void newPageOfFlow();
    // How far down the header of the flow's later pages reaches, drawn on no page.
    double laterPagesTop();
    // Whether a block of `height` starts on the flow's next page.
    bool movesOn(double height) const;
    double headingsHeight() const; // the waiting headings'
    // Draws the waiting headings, first moving to a new page when they and `firstChunk` of
    // the coming block do not fit on this one.
    void placeBlock(double firstChunk);
    void tableGroup(const PdfTable &table, const TableLayout &layout, const QList<int> &columns,
                    bool withNote);

    PdfFontSet m_fonts;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    bool m_pageUsed = false;
    double m_margin = kReportMargin;
    double m_y = kReportMargin;
    std::function<void(PdfDocument &)> m_header;
    double m_pageTop = kReportMargin; // where the flow's content starts on this page
    double m_flowTop = kReportMargin; // where it starts on the pages the flow adds
    QList<PendingHeading> m_pending;
    QColor m_ink = QColor(0x14, 0x1A, 0x24);
    QColor m_subInk = QColor(0xB4, 0xBC, 0xCB);
};

} // namespace tessaly
