/*
 * Encodes the whole raster in memory, then hands it to the OutputFile claimed by Open, in one
 * write and a commit.
 */
#include "PictureFile.h"

#include <cstddef>

#include "Encoding.h"
#include "NameBytes.h"
#include "Raster.h"

Problem PictureFile::Open(const QString& file, const QByteArray& format) {
    File = file;
    Format = format;
    return Output.Open(file);
}

Problem PictureFile::Write(TRaster& raster) {
    QByteArray bytes;
    if (const Problem problem =
            EncodePicture({raster.Bits(), raster.Width(), raster.Height(), raster.BytesPerLine()}, Format, bytes))
        return problem.At(FileNameBytes(File));
    // OutputFile names the file in its own messages, so no At here.
    if (Problem problem = Output.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()))) return problem;
    return Output.Commit();
}
