#include "PictureFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

#include "Raster.h"

QString PictureFile::Open(const QString& file, const QByteArray& format) {
    File = file;
    Format = format;
    if (file == QLatin1String("-")) return {};
    Save = std::make_unique<QSaveFile>(file);
    if (!Save->open(QIODevice::WriteOnly)) return QStringLiteral("%1: %2").arg(file, Save->errorString());
    return {};
}

QString PictureFile::Write(TRaster& raster) {
    // The raster's rows are blue, green, red bytes already: the image only looks at them.
    const QImage image(raster.Bits(), raster.Width(), raster.Height(), raster.BytesPerLine(),
                       QImage::Format_BGR888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, Format);
    if (!writer.write(image)) return QStringLiteral("%1: %2").arg(File, writer.errorString());

    if (!Save) {
        if (std::fwrite(bytes.constData(), 1, bytes.size(), stdout) != std::size_t(bytes.size()) ||
            std::fflush(stdout) != 0)
            return QStringLiteral("standard output: write error");
        return {};
    }
    if (Save->write(bytes) != bytes.size() || !Save->commit())
        return QStringLiteral("%1: %2").arg(File, Save->errorString());
    return {};
}
