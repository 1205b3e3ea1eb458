#pragma once
// Where the picture goes, opened as OutputFile opens a name: a file takes its name only once complete,
// so a failed or interrupted run never leaves half a picture under FILE, and a run that writes nothing
// leaves an existing FILE as it was; a FIFO or a device takes the picture as a stream.

#include <QByteArray>
#include <QString>

#include "OutputFile.h"
#include "Problem.h"

class TRaster;

class PictureFile {
public:
    // Claims FILE ("-" is standard output) before anything is drawn.
    Problem Open(const QString& file, const QByteArray& format);

    // The whole raster, every column and row; after a problem nothing is written.
    Problem Write(TRaster& raster);

private:
    QString File;
    QByteArray Format;
    OutputFile Output;
};
