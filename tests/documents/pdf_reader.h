#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tessaly::test {

// A document read back with poppler's tools, as a reader's viewer would see it.
struct PdfReadBack {
    QString text;  // pdftotext -layout
    QString info;  // pdfinfo
    QString fonts; // pdffonts
};

inline QString runTool(const QString &tool, const QStringList &args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The document written into `dir`; its path.
inline QString writtenPdf(const QTemporaryDir &dir, const QByteArray &bytes) {
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    return path;
}

// With TESSALY_KEEP_PDFS set to a folder, every document read back is also kept there, to
// be looked at.
inline PdfReadBack readPdf(const QByteArray &bytes) {
    static int kept = 0;
    const QString keepFolder = qEnvironmentVariable("TESSALY_KEEP_PDFS");
    const QString keepAs =
        keepFolder.isEmpty() ? QString() : keepFolder + QStringLiteral("/doc-%1.pdf").arg(++kept);
    QTemporaryDir dir;
    const QString path = writtenPdf(dir, bytes);
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        QFile::copy(path, keepAs);
    }
    return {runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")}),
            runTool(QStringLiteral("pdfinfo"), {path}),
            runTool(QStringLiteral("pdffonts"), {path})};
}

// With TESSALY_KEEP_PDFS set to a folder, the document is kept there under `name`.
inline void keepPdf(const QByteArray &bytes, const QString &name) {
    const QString folder = qEnvironmentVariable("TESSALY_KEEP_PDFS");
    if (folder.isEmpty()) return;
    QFile file(folder + u'/' + QString(name).replace(u' ', u'_') + QStringLiteral(".pdf"));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// One of poppler's tools run over the document.
inline QString pdfTool(const QByteArray &bytes, const QString &tool, QStringList args) {
    QTemporaryDir dir;
    const QString path = writtenPdf(dir, bytes);
    args << path << QStringLiteral("-");
    return runTool(tool, args);
}

// The text in the order it was drawn, blanks collapsed: a cell whose text wrapped onto two
// lines reads as one run, and a table row as its cells one after the other.
inline QString drawnText(const QByteArray &bytes) {
    return pdfTool(bytes, QStringLiteral("pdftotext"), {QStringLiteral("-raw")}).simplified();
}

// The text of each page in the order it was drawn, an empty page included.
inline QStringList pageTexts(const QByteArray &bytes) {
    QStringList pages =
        pdfTool(bytes, QStringLiteral("pdftotext"), {QStringLiteral("-raw")}).split(u'\f');
    // Every page ends with a form feed.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

struct PdfWordBox {
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString word;
};

// Every word of the document with its page and box, from pdftotext -bbox.
inline QList<PdfWordBox> pdfWordBoxes(const QByteArray &bytes) {
    const QString html = pdfTool(bytes, QStringLiteral("pdftotext"), {QStringLiteral("-bbox")});
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWordBox> boxes;
    int page = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == u"<page ") {
            ++page;
            continue;
        }
        boxes.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return boxes;
}

// Blanks collapsed, so a test can look for a sentence that the layout wrapped.
inline QString flattened(const QString &text) { return text.simplified(); }

} // namespace tessaly::test
