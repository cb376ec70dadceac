#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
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

// With TESSALY_KEEP_PDFS set to a folder, every document read back is also kept there, to
// be looked at.
inline PdfReadBack readPdf(const QByteArray &bytes) {
    static int kept = 0;
    const QString keepFolder = qEnvironmentVariable("TESSALY_KEEP_PDFS");
    const QString keepAs =
        keepFolder.isEmpty() ? QString() : keepFolder + QStringLiteral("/doc-%1.pdf").arg(++kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        QFile::copy(path, keepAs);
    }
    return {runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")}),
            runTool(QStringLiteral("pdfinfo"), {path}),
            runTool(QStringLiteral("pdffonts"), {path})};
}

// Blanks collapsed, so a test can look for a sentence that the layout wrapped.
inline QString flattened(const QString &text) { return text.simplified(); }

} // namespace tessaly::test
