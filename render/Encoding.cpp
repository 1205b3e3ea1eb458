/*
 * Encodes pixel rows in memory, through Qt's image writer or libwebp, and writes finished bytes to
 * disk as a separate step. The encoders signal failure with an empty array and a text in error,
 * while WriteWholeFile returns the text itself.
 */
#include "Encoding.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <webp/encode.h>

QByteArray EncodePicture(const PixelRows& rows, const QByteArray& format, QString& error) {
    // The rows are blue, green, red bytes already: the image only looks at them.
    const QImage image(rows.Bits, rows.Width, rows.Height, rows.BytesPerLine, QImage::Format_BGR888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        error = writer.errorString();
        return {};
    }
    return bytes;
}

QByteArray EncodeWebP(const PixelRows& rows, QString& error) {
    WebPConfig config;
    // The fastest lossless effort: a teaching animation is read once and the frames are many.
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 0)) {
        error = QStringLiteral("the WebP encoder refused its settings");
        return {};
    }
    config.exact = 1;
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Must be set before the import: it keeps the pixels as ARGB, where the default would convert
    // them to YUV and lose exact colours.
    picture.use_argb = 1;
    picture.width = rows.Width;
    picture.height = rows.Height;
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    const bool encoded =
        WebPPictureImportBGR(&picture, rows.Bits, rows.BytesPerLine) && WebPEncode(&config, &picture);
    QByteArray bytes;
    // Copies the encoded bytes, since the writer's memory is released below.
    if (encoded) bytes = QByteArray(reinterpret_cast<const char*>(memory.mem), static_cast<qsizetype>(memory.size));
    else error = QStringLiteral("the WebP encoder failed (error %1)").arg(picture.error_code);
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&memory);
    return bytes;
}

QString WriteWholeFile(const QString& file, const QByteArray& bytes) {
    QSaveFile save(file);
    // The checks run in order and stop at the first failure; without a successful commit, a file
    // already under that name keeps its old contents.
    if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit())
        return QStringLiteral("%1: %2").arg(file, save.errorString());
    return {};
}
