/*
 * Encodes one picture in memory and then writes it to standard output or through a QSaveFile; Open
 * must come first, since it sets the name, format and target that Write uses.
 */
#include "PictureFile.h"

#include <cstdio>

#include "Encoding.h"
#include "Raster.h"

Problem PictureFile::Open(const QString& file, const QByteArray& format) {
    File = file;
    Format = format;
    if (file == QLatin1String("-")) return {};
    Save = std::make_unique<QSaveFile>(file);
    if (!Save->open(QIODevice::WriteOnly)) return Problem(QStringLiteral("%1: %2").arg(file, Save->errorString()));
    return {};
}

Problem PictureFile::Write(TRaster& raster) {
    QByteArray bytes;
    if (const Problem problem =
            EncodePicture({raster.Bits(), raster.Width(), raster.Height(), raster.BytesPerLine()}, Format, bytes))
        return problem.At(File.toStdString());

    if (!Save) {
        if (std::fwrite(bytes.constData(), 1, bytes.size(), stdout) != std::size_t(bytes.size()) ||
            std::fflush(stdout) != 0)
            return Problem("standard output: write error");
        return {};
    }
    // QSaveFile replaces the named file only in commit, so a short write, which skips commit,
    // leaves an existing file as it was.
    if (Save->write(bytes) != bytes.size() || !Save->commit())
        return Problem(QStringLiteral("%1: %2").arg(File, Save->errorString()));
    return {};
}
