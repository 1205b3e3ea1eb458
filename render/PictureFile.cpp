#include "PictureFile.h"

#include <cstdio>

#include "Encoding.h"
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
    QString problem;
    const QByteArray bytes =
        EncodePicture({raster.Bits(), raster.Width(), raster.Height(), raster.BytesPerLine()}, Format, problem);
    if (!problem.isEmpty()) return QStringLiteral("%1: %2").arg(File, problem);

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
